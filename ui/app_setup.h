#pragma once

// What the application is to the desktop, and the language of Qt's own texts.

#include <QApplication>

namespace rirezur2 {

// The desktop entry that names the game (the window's class and icon on Wayland and in docks).
inline constexpr const char* kDesktopFileName = RIREZUR2_APP_ID;

// Sets the application's name, version and desktop entry, and loads Qt's Japanese translation
// (qtbase_ja) whatever the locale, so that the text boxes' context menus and the standard buttons
// read in Japanese like the rest of the game. Where the translation is not installed, Qt's texts
// stay in English. True when the translation was loaded.
bool SetUpApplication(QApplication& app);

}  // namespace rirezur2
