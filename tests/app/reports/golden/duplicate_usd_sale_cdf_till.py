#!/usr/bin/env python3
"""Writes duplicate_usd_sale_cdf_till.bin: the duplicate receipt of a sale paid in dollars at a till
whose main currency is the franc, on 58 mm paper, spelled out command by command from the receipt
layout (not produced by the till's code). The sale, as the back office keeps it:
two Primus 72 cl at 3 500 FC and one Brochettes de chevre at 5 000 FC, 12 000 FC without VAT, 5 USD
handed over at 2 850 FC the dollar, 2 250 FC given back (0,78 $ truncated to the cent).
Amounts are written as on the till's own receipt (digits grouped by three).
Printed on 5 March 2025 at 09:07; the receipt QR link is https://www.brindovel.com/pos."""

import pathlib

ESC, GS = b"\x1b", b"\x1d"
RESET, CENTER, LEFT = ESC + b"@", ESC + b"a\x01", ESC + b"a\x00"
BOLD_ON, BOLD_OFF = ESC + b"E\x01", ESC + b"E\x00"
BIG, NORMAL = GS + b"!\x11", GS + b"!\x00"
CUT = GS + b"VB\x00"
WIDTH = 32
RULE = b"-" * WIDTH + b"\n"


def row(label: str, value: str) -> bytes:
    assert len(label) + len(value) + 1 <= WIDTH
    return (label + " " * (WIDTH - len(label) - len(value)) + value + "\n").encode("ascii")


def item(name: str, quantity: str, amount: str) -> bytes:
    return (name[:13].ljust(13) + " " + quantity.rjust(3) + " " + amount.rjust(14) + "\n").encode("ascii")


def qr(data: bytes) -> bytes:
    size = len(data) + 3
    return (GS + b"(k\x03\x001C\x06" + GS + b"(k\x03\x001E0"
            + GS + b"(k" + bytes([size % 256, size // 256]) + b"1P0" + data
            + GS + b"(k\x03\x001Q0")


ticket = b"".join([
    RESET, CENTER,
    # The large title breaks between words.
    BOLD_ON, BIG, b"SNACK-BAR LE\nBAOBAB DORE\n** DUPLICATA **\n", NORMAL, BOLD_OFF,
    b"12, AVENUE DU COMMERCE, GOMBE,\nKINSHASA\n",
    b"TEL: +243 81 234 5678\n",
    RULE, LEFT,
    b"TICKET No: TKT-9F8E7D6C\n",
    b"DATE: 05/03/2025 09:07\n",
    RULE, b"PRODUIT       QTE        MONTANT\n", RULE,
    item("PRIMUS 72 CL", "X2", "7 000 FC"),
    item("BROCHETTES DE CHEVRE", "X1", "5 000 FC"),
    RULE,
    CENTER, BOLD_ON, row("TOTAL :", "12 000 FC"),
    BOLD_OFF, LEFT, RULE,
    row("MONTANT RECU :", "5 $"),
    row("MONNAIE RENDUE :", "2 250 FC"),
    row("EQUIV. :", "0,78 $"),
    RULE, CENTER,
    b"DECOUVREZ BRINDOVEL POS\n", b"GESTION DES VENTES ET DU STOCK\n", b"SCANNEZ POUR EN SAVOIR PLUS\n\n",
    qr(b"https://www.brindovel.com/pos"), b"\n",
    b"MERCI POUR VOTRE VISITE\n", b"A TRES BIENTOT !\n\n\n",
    CUT,
])

pathlib.Path(__file__).with_suffix(".bin").write_bytes(ticket)
