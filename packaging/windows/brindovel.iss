; Installer of the till for Windows (Inno Setup 6.3 or later). It packs the folder that
;   cmake --install build-windows --prefix dist\brindovel
; fills (brindovel.exe, data\app.dll, the Qt libraries and plug-ins, the other libraries), for the
; current user or for every user of the machine, with a Start menu shortcut and an uninstaller.
;
;   iscc packaging\windows\brindovel.iss                 (from the source folder)
;   iscc /DTillFolder=C:\path\to\dist\brindovel packaging\windows\brindovel.iss
;
; The result is dist\brindovel-setup-1.0.0+2.exe.

#ifndef TillFolder
  #define TillFolder "..\..\dist\brindovel"
#endif
#define AppVersion "1.0.0+2"

[Setup]
AppId={{6F1C8E52-3B7A-4E0D-9C61-2A4B8F1D7E30}
AppName=Brindovel POS
AppVersion={#AppVersion}
AppPublisher=Brindovel
DefaultDirName={autopf}\Brindovel POS
DefaultGroupName=Brindovel POS
PrivilegesRequired=lowest
PrivilegesRequiredOverridesAllowed=dialog
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
MinVersion=10.0
SetupIconFile=..\..\src\host\windows\brindovel.ico
UninstallDisplayIcon={app}\brindovel.exe
OutputDir=..\..\dist
OutputBaseFilename=brindovel-setup-{#AppVersion}
Compression=lzma2
SolidCompression=yes
WizardStyle=modern
; A till that is running keeps its files open: ask Windows to close it before replacing them.
CloseApplications=yes
RestartApplications=no

[Languages]
Name: "french"; MessagesFile: "compiler:Languages\French.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"

[Files]
Source: "{#TillFolder}\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs createallsubdirs

[Icons]
Name: "{group}\Brindovel POS"; Filename: "{app}\brindovel.exe"
Name: "{group}\{cm:UninstallProgram,Brindovel POS}"; Filename: "{uninstallexe}"
Name: "{autodesktop}\Brindovel POS"; Filename: "{app}\brindovel.exe"; Tasks: desktopicon

[Run]
Filename: "{app}\brindovel.exe"; Description: "{cm:LaunchProgram,Brindovel POS}"; Flags: nowait postinstall skipifsilent

; The merchant's data (preferences, databases, pictures) lives in the user's folders, never in {app}:
; uninstalling leaves it in place.
