/*
 * Takes a pass from the choice of its layout through the preview to the print, keeping no state
 * between calls; the database, settings, printer and messages arrive in PrintCardEnv. Preview and
 * print both go through readLayout and options, so they work from the same kind of data and sizes.
 * printCard keeps a fixed order: printer check, question, settings, database read, print job, then
 * the employee's layout number. The name takeKeptPrinter returns is what printerReady expects as
 * `gone`.
 */
#include "passprint/printcard.h"

#include "passprint/printer.h"
#include "shared/db.h"
#include "shared/inifile.h"
#include "shared/messages.h"

namespace passprint
{

namespace
{

struct Read {
    QList<SchemItem> items;
    PassData data;
};

Read readLayout(const PrintCardEnv& env, const cards::PrintCardRequest& holder, int code)
{
    // One short transaction covers items and holder data and ends before anything is drawn or
    // printed, so a slow job does not hold it open.
    db::Transaction tr(env.database, db::Transaction::ReadOnly);
    Read r;
    r.items = readItems(tr, code);
    r.data = readPassData(tr, holder, r.items);
    tr.commit();
    return r;
}

BuildOptions options(const PrintSettings& s)
{
    return {s.sizeXmm(), s.sizeYmm(), s.stretch, true};
}

} // namespace

int layoutToShow(const PrintCardEnv& env, const cards::PrintCardRequest& holder)
{
    const int fromSettings = readSettings(env.ini).schema;
    if (holder.UID <= 0)
        return fromSettings;
    db::Transaction tr(env.database, db::Transaction::ReadOnly);
    const QVariant numSchem = rememberedLayout(tr, holder.UID);
    tr.commit();
    return firstLayout(fromSettings, numSchem);
}

Surface buildLayout(const PrintCardEnv& env, const cards::PrintCardRequest& holder, int code,
                    const PrintSettings& settings)
{
    const Read r = readLayout(env, holder, code);
    return buildSurface(r.items, r.data, options(settings));
}

QImage preview(const PrintCardEnv& env, const Surface& surface, const PrintSettings& settings)
{
    return previewPicture(surface.image, surface.cardWidth, surface.cardHeight,
                          previewPage(env.printer.pageMm()), settings.offsetXmm(), settings.offsetYmm());
}

QString takeKeptPrinter(const PrintCardEnv& env)
{
    if (!env.printer.choice().isEmpty())
        return {};
    const PrinterChoice kept = readPrinterChoice(env.ini);
    // QtPassPrinter accepts any non-empty PDF file name, so with it a failed choice means a
    // printer name missing from the system's list, and that name is returned.
    if (kept.isEmpty() || env.printer.choose(kept))
        return {};
    return kept.printer;
}

QString printerGoneText(const QString& name)
{
    return QStringLiteral("Принтер \"%1\" не установлен. Выберите принтер для печати пропусков.").arg(name);
}

QString noPrinterText()
{
    return QStringLiteral("Принтер не установлен. Выберите принтер для печати пропусков "
                          "(например, печать в файл PDF).");
}

bool printerReady(const PrintCardEnv& env, QString& gone, const std::function<bool()>& choose)
{
    return printerReady(env.messages, env.printer, gone, choose);
}

bool printerReady(IMessages& messages, const IPassPrinter& printer, QString& gone,
                  const std::function<bool()>& choose)
{
    if (gone.isEmpty()) {
        if (printer.installed())
            return true;
        messages.warning(noPrinterText());
        return choose();
    }
    // A lost kept printer is reported even if another one is installed, so the pass does not go
    // silently to a different device.
    messages.warning(printerGoneText(gone));
    if (!choose())
        return false;
    // Cleared only after a choice; a cancelled dialog leaves the name, and the next print asks
    // again.
    gone.clear();
    return true;
}

std::optional<Surface> printCard(const PrintCardEnv& env, const cards::PrintCardRequest& holder, int code,
                                 const PrintSettings& settings)
{
    if (!env.printer.installed())
        return std::nullopt;
    if (!env.messages.question(QStringLiteral("Печатать пропуск?")))
        return std::nullopt;
    // The layout code joins the settings in a copy, written before the job starts, so the settings
    // stay stored even when the printer refuses.
    PrintSettings written = settings;
    written.schema = code;
    writeSettings(env.ini, written);

    const int dpi = env.printer.dpi();
    // An offset of 5.50 mm at 600 dpi is 5.5 x 0.03937 x 600 = 129.92, cut to 129 dots.
    const QPoint at(mmToDots(settings.offsetXmm(), dpi), mmToDots(settings.offsetYmm(), dpi));
    const Read r = readLayout(env, holder, code);
    const PrintedPass printed = printPass(r.items, r.data, options(settings), dpi, dpi);
    const QString refused = env.printer.print(printed.pass, at);
    if (!refused.isEmpty()) {
        env.messages.error(QStringLiteral("Пропуск не напечатан: %1.").arg(refused));
        return std::nullopt;
    }

    // The returned surface is made from the bitmap just printed, not built again, so it shows what
    // went to the printer.
    Surface shown;
    shown.built = true;
    shown.hasForm = !printed.pass.isNull();
    if (const SchemItem* form = firstOf(r.items, ItemKind::Form)) {
        const QSizeF card = printCardSize(*form, settings.sizeXmm(), settings.sizeYmm());
        shown.cardWidth = card.width();
        shown.cardHeight = card.height();
        shown.image = printedSurface(printed.pass, printed.client, settings.stretch);
    } else {
        // Without a form there is no longer side to follow, so the card keeps the width and height
        // of the settings.
        shown.cardWidth = settings.sizeXmm();
        shown.cardHeight = settings.sizeYmm();
        shown.image = printedSurface({}, EmptySurface, settings.stretch);
    }
    shown.placements = printed.texts;
    if (holder.UID > 0)
        rememberLayout(env.database, holder.UID, code);
    return shown;
}

} // namespace passprint
