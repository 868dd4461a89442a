#pragma once
// The bench of a staff report's test: a fresh fixture database with the
// pass-office schema, the program folder of a superadmin and a held headless
// office, the report's template converted into the folder from its text
// form.

#include "core/coresupport.h"
#include "staffdoubles.h"

#include "core/data/session.h"
#include "tests/printing/sharedoffice.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace stafftest
{

struct ReportBench {
    std::unique_ptr<testsupport::TestDb> t;
    std::unique_ptr<db::Database> db;
    QTemporaryDir exe;
    TOperatorSession session;
    HeadlessStarter starter;
    std::unique_ptr<printing::ExcelTemplateReport> excel;

    // fods: the template's text form; false when it was not found, the
    // folder was not made or the office did not start.
    bool open(const QString& fods)
    {
        if (fods.isEmpty() || !exe.isValid())
            return false;
        t = coretest::schemaDb();
        db = t->connect();
        session.ExeDir = exe.path() + QLatin1Char('/');
        session.IsSuperAdmin = true;
        excel = std::make_unique<printing::ExcelTemplateReport>(starter);
        if (!excel->ensureStarted())
            return false;
        testsupport::saveTemplateCopy(
            excel->Excel(), fods,
            QDir(exe.path()).filePath(QFileInfo(fods).completeBaseName() + QStringLiteral(".xls")));
        return true;
    }
};

} // namespace stafftest
