#pragma once
// The services a report window goes through, as the main window hands them
// in: its data module, login, messages, error reporter and clock, with the
// starter of its spreadsheet applications.

#include "core/office/reportwindow.h"

class TFMain;

ReportWindow::Services reportServices(TFMain& window, printing::SpreadsheetStarter& starter);
