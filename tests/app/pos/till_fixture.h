/*
 * Builds a till over a real store for user 1 with no network, with the screens it opens replaced
 * by a script. TillFixture's constructor sets connectivity and the user_id preference before it
 * initialises the store for that user. open() then creates a POSHomePageState over
 * ScriptedTillScreens and awaits its start-up. ScriptedTillScreens records each prompt and lock,
 * and answers price dialogs from a queue.
 */
#pragma once
// A till state over a real store in a temporary folder, with recorded message bars and dialogs, the
// fake printers of TestPlatform and screens that answer from a script.

#include "database/db_helper.h"
#include "platform/platform.h"
#include "pos/pos_home_state.h"
#include "pos/till_screens.h"
#include "support/await_task.h"
#include "support/test_platform.h"
#include "support/test_ui.h"

#include <deque>
#include <memory>

class ScriptedTillScreens final : public TillScreens {
public:
    QCoro::Task<void> chooseCashier() override
    {
        ++cashierPrompts;
        co_return;
    }
    QCoro::Task<void> lockTill(qint64 userId, QString caissierId, QString caissierNom) override
    {
        locks.push_back(QStringLiteral("%1|%2|%3").arg(userId).arg(caissierId, caissierNom));
        co_return;
    }
    // Answers are taken in queue order. An empty queue yields no answer, and the asked text is
    // recorded either way.
    QCoro::Task<std::optional<QString>> askUnitPrice(QString initialText) override
    {
        priceDialogs.push_back(initialText);
        std::optional<QString> answer;
        if (!priceAnswers.empty()) {
            answer = priceAnswers.front();
            priceAnswers.pop_front();
        }
        co_return answer;
    }

    int cashierPrompts = 0;
    QStringList locks;
    QStringList priceDialogs;
    std::deque<std::optional<QString>> priceAnswers;
};

inline ProductModel tillProduct(qint64 id, const QString& nom, std::optional<QString> categorie = std::nullopt,
                                double prixVente = 1000)
{
    ProductModel product;
    product.id = id;
    product.nom = nom;
    product.categorie = std::move(categorie);
    product.prixVente = prixVente;
    product.userId = 1;
    // The day is 100 - id, padded to two digits: id 1 gives 99 and id 12 gives 88. A higher id
    // therefore reads as added earlier in text order.
    product.dateAjout = QStringLiteral("2025-01-%1").arg(100 - id, 2, 10, QLatin1Char('0'));
    return product;
}

struct TillFixture {
    static constexpr qint64 kUserId = 1;

    TillFixture()
    {
        platform.connectivity().set(Connectivity::None);
        platform.preferences().setInt(QStringLiteral("user_id"), kUserId);
        DBHelper::instance().initForUser(kUserId);
    }

    // The till as it opens offline, after its start-up sequence.
    POSHomePageState& open()
    {
        state = std::make_unique<POSHomePageState>(screens);
        awaitTask(state->start());
        return *state;
    }
    void setPrinter(const QString& name = QStringLiteral("POS-58"))
    {
        platform.preferences().setString(QStringLiteral("usb_printer_name"), name);
    }
    // A query that yields no integer returns -1, which stays distinct from a real count of zero.
    qint64 count(const QString& sql) { return DBHelper::instance().database().queryValue(sql).integer().value_or(-1); }

    TestPlatform platform;
    TestUi ui;
    ScriptedTillScreens screens;
    // Stays null until open() or a test assigns it.
    std::unique_ptr<POSHomePageState> state;
};
