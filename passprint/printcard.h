#pragma once
// What "Печать пропуска" does, without its window: the layout shown first,
// the build of a layout for the preview and the print of a pass (the
// question, the settings, the job, NUMSCHEM). The window passes its state
// in and shows what comes back.

#include "cards/printrequest.h"
#include "passprint/render.h"

#include <functional>
#include <optional>

class IErrorReporter;
class IMessages;
class IniFile;

namespace db
{
class Database;
}

namespace passprint
{

class IPassPrinter;

struct PrintCardEnv {
    db::Database& database;
    IMessages& messages;
    IniFile& ini;
    IPassPrinter& printer;
    // Where the window's failures go; none: shown as errors.
    IErrorReporter* errors = nullptr;
};

// The layout code to move to: "Схема" of the settings, replaced by the
// employee's NUMSCHEM unless that is empty or 0.
int layoutToShow(const PrintCardEnv& env, const cards::PrintCardRequest& holder);

// The surface of layout `code` for the preview; throws LayoutError or
// db::Error.
Surface buildLayout(const PrintCardEnv& env, const cards::PrintCardRequest& holder, int code,
                    const PrintSettings& settings);

// The preview of a surface on the printer's page (200 x 290 mm without a
// printer).
QImage preview(const PrintCardEnv& env, const Surface& surface, const PrintSettings& settings);

// The printer kept in the settings for the window's printer, unless the
// caller chose one. Returns the name of a kept printer that is not
// installed any more (the printer is then left as it was); empty when none.
QString takeKeptPrinter(const PrintCardEnv& env);

// "Принтер "NAME" не установлен. Выберите принтер для печати пропусков."
QString printerGoneText(const QString& name);

// "Принтер не установлен. …": no printer installed and none chosen.
QString noPrinterText();

// Before a print on a kept printer that is gone (`gone`), or with no
// printer installed: the operator is told and chooses a printer through
// `choose` (the set-up dialog, where the PDF printer can be chosen; the
// choice kept). False, nothing to print, when he does not; a choice clears
// `gone`. Nothing is asked when a printer is there.
bool printerReady(const PrintCardEnv& env, QString& gone, const std::function<bool()>& choose);
// The same check on `printer`, told through `messages`.
bool printerReady(IMessages& messages, const IPassPrinter& printer, QString& gone,
                  const std::function<bool()>& choose);

// BBPrint for layout `code`: nothing without a printer or when the operator
// answers "Нет"; else the settings are written, the pass printed and, for an
// employee, NUMSCHEM stored. Returns the surface showing the printed pass,
// none when nothing was printed (a refused job is told and leaves NUMSCHEM).
// Throws LayoutError, db::Error or IniWriteError.
std::optional<Surface> printCard(const PrintCardEnv& env, const cards::PrintCardRequest& holder, int code,
                                 const PrintSettings& settings);

} // namespace passprint
