#pragma once
// The five pages, made by the sheet's factory.
#include "dialogs/settings_pages.h"

namespace dialogs {

SettingsPage* MakeMediumPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent);
SettingsPage* MakeBurningPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent);
SettingsPage* MakeGeneralPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent);
SettingsPage* MakeOtherPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent);
SettingsPage* MakeUdfPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent);

// The project's options as a page reads them: a record of leave-unchanged markers filled by
// GetOptions, so that a field the engine leaves untouched reads as unused.
PravikProjectOptions EngineOptions(const EngineLink& engine);

}  // namespace dialogs
