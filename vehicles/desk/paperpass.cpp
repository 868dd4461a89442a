#include "vehicles/desk/paperpass.h"

#include "core/TMainDM.h"
#include "core/session.h"
#include "printing/spreadsheet.h"
#include "shared/clock.h"
#include "shared/db.h"
#include "shared/messages.h"

#include <QFile>
#include <QFileInfo>

namespace paperpass
{

TDMAuto::LogAuto journalRow(const Input& in, const QString& number, const TOperatorSession& session,
                            const QDateTime& now)
{
    TDMAuto::LogAuto log;
    log.number = number;
    log.dt = now;
    log.tp = QStringLiteral("0");
    log.num = in.plate;
    log.mark = in.mark;
    log.driver = desk::journalDriver(in.f, in.i, in.o);
    log.owner = in.owner;
    log.brutto = in.brutto;
    log.netto = in.netto;
    log.pack = in.pack;
    log.partner = in.partnerCode;
    log.trailer = in.trailer;
    log.purpose = in.purpose;
    log.dStart = in.start;
    log.dEnd = in.end;
    log.oper = session.OperFio;
    log.comp = session.LocalHostName;
    log.kpp = in.kpp;
    log.reason = in.reason;
    log.scheme = in.schemeName;
    bool ok = false;
    const int blank = in.blank.trimmed().toInt(&ok);
    if (ok)
        log.blank = blank;
    log.comm = in.comment;
    log.plantId = in.plant;
    return log;
}

QString writeJournal(db::Database& database, const Input& in, const TOperatorSession& session,
                     const IClock& clock)
{
    db::Transaction tr(database);
    const QString number = QString::number(TDMAuto::QGenBPCar(tr));
    TDMAuto::QLogAuto(tr, journalRow(in, number, session, clock.now()));
    tr.commit();
    return number;
}

QString templatePath(const QString& exeDir)
{
    return exeDir + QStringLiteral("Template_AutoCard.xls");
}

QString copyPath(const QString& exeDir, const QString& plate)
{
    return exeDir + QStringLiteral("Транспортный пропуск_") + TMainDM::DelForbidSimbol(plate) +
           QStringLiteral(".xls");
}

Printer defaultPrinter()
{
    return [](printing::Sheet& sheet, const QString& area) { sheet.printOut(area); };
}

namespace
{

// The working copy, closed and deleted when it goes.
class WorkingCopy
{
public:
    explicit WorkingCopy(QString path) : m_path(std::move(path)) {}
    ~WorkingCopy()
    {
        if (m_book)
            try {
                m_book->close();
            } catch (const std::exception&) {
                // The application may be gone: the file is still removed below.
            }
        QFile::remove(m_path);
    }
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;
    std::unique_ptr<printing::Workbook> m_book;
    QString m_path;
};

QString what(const std::exception& e)
{
    if (const auto* s = dynamic_cast<const printing::SpreadsheetError*>(&e))
        return s->text();
    if (const auto* d = dynamic_cast<const db::Error*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

} // namespace

Issued issue(db::Database& database, const TOperatorSession& session, const IClock& clock,
             IMessages& messages, Printing& p, const Input& in, desk::PaperPassView view)
{
    const QString source = templatePath(session.ExeDir);
    if (!QFileInfo::exists(source)) {
        messages.error(QStringLiteral("Шаблон пропуска (Template_AutoCard.xls) не найден!"));
        return {};
    }
    if (!p.excel.ensureStarted()) {
        messages.error(QStringLiteral("Нет связи с MS Excel!"));
        return {};
    }
    WorkingCopy copy(copyPath(session.ExeDir, in.plate));
    try {
        printing::copyTemplate(source, copy.m_path);
    } catch (const std::exception&) {
        messages.error(QStringLiteral("Ошибка при копировании шаблона пропуска (Template_AutoCard.xls)!"));
        return {};
    }
    std::unique_ptr<printing::Sheet> sheet;
    try {
        copy.m_book = p.excel.Excel().open(copy.m_path);
        sheet = copy.m_book->sheet(1);
    } catch (const std::exception&) {
        messages.error(QStringLiteral("Ошибка MS Excel!"));
        return {};
    }
    QString number;
    try {
        number = writeJournal(database, in, session, clock);
    } catch (const db::Error& e) {
        messages.error(QStringLiteral("Ошибка записи в архив! ") + e.text());
        return {};
    }
    view.number = number;
    try {
        for (const desk::Cell& c : desk::paperCells(view))
            sheet->setCell(c.row, c.column, c.text);
    } catch (const std::exception& e) {
        messages.error(what(e));
        return {number};
    }
    try {
        p.print(*sheet, desk::paperPrintArea());
    } catch (const std::exception& e) {
        messages.error(QStringLiteral("Ошибка печати! ") + what(e));
        return {number};
    }
    messages.information(QStringLiteral("Бумажный пропуск выдан."));
    return {number, true};
}

} // namespace paperpass
