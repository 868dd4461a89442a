// The organisation tree: 2,000 departments nine levels deep built into a
// tree widget by TDMFirm::BuildTree, against a plain select of the same rows
// in the same run; then the structure editor's save of that tree.
//
// velcora_bench_tree [departments] [repeats]

#include "core/data/TDMFirm.h"
#include "core/data/TMainDM.h"
#include "core/data/session.h"
#include "core/org/structmodel.h"
#include "schema/schema.h"
#include "shared/clock.h"
#include "shared/launcher.h"
#include "shared/messages.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>

namespace
{

QTextStream out(stdout);

// Departments 1..count; a chain of nine levels first, then every other
// department under a parent drawn from the first eight levels.
void fill(db::Database& database, int count)
{
    // Indexed directly by department code, so entry 0 is unused. Depth counts from 0 at the root.
    QList<int> depth(count + 1, 0);
    db::Transaction tr(database);
    db::Query dep(
        tr, QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, ?, ?, ?)"));
    db::Query str(
        tr, QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (?, ?, ?, ?)"));
    // The fixed start gives the same tree on every run.
    quint32 seed = 12345;
    for (int code = 1; code <= count; ++code) {
        int parent = 0;
        if (code <= 9) {
            parent = code - 1;
        } else {
            // Draws among the codes already inserted until one has a depth below 8, so no child
            // gets deeper than 8. The loop ends because departments 1 to 8 of the chain qualify.
            // For department 10 the first draw is 3554416254; shifted by 8 and taken modulo 9 it
            // gives 3, so the parent is 4 and the new depth is 4.
            do {
                seed = seed * 1103515245u + 12345u;
                // The shift drops the lowest bits, which repeat with very short periods in a
                // generator of this kind.
                parent = int((seed >> 8) % quint32(code - 1)) + 1;
            } while (depth[parent] >= 8);
        }
        depth[code] = parent ? depth[parent] + 1 : 0;
        dep.exec({code, QStringLiteral("Подразделение %1").arg(code),
                  QStringLiteral("Полное наименование подразделения %1").arg(code), 1});
        // The root is stored with a null parent, not 0. POS is the code, so reading in POS order
        // meets a parent before its children.
        str.exec({code, parent ? QVariant(parent) : QVariant(), code, 1});
    }
    tr.commit();
    // Depth is counted from 0, hence the + 1: nine or more departments print 9.
    out << "departments: " << count
        << ", deepest level: " << *std::max_element(depth.begin(), depth.end()) + 1 << Qt::endl;
}

// Copies every value into a list, so the time covers fetching and converting the rows and not just
// running the statement. Opening and committing the transaction are inside it too.
double plainSelect(db::Database& database)
{
    QElapsedTimer t;
    t.start();
    db::Transaction tr(database, db::Transaction::ReadOnly);
    db::Query q(tr, QStringLiteral("select s.CHILD_ID, s.PARENT_ID, d.NAME, d.FULL_NAME from STRUCTURE s "
                                   "left join DEPARTMENT d on s.CHILD_ID=d.CODE order by s.POS"));
    q.exec();
    QList<QVariantList> rows;
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3)});
    tr.commit();
    return t.nsecsElapsed() / 1e6;
}

// Takes the list by value because it sorts it. The list must not be empty; with an even count the
// upper of the two middle values is returned, so 1, 2, 3, 4 gives 3.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // A platform already set in the environment is kept, so the benchmark can also be run on a
    // real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int repeats = args.size() > 2 ? args.at(2).toInt() : 25;
    try {
        testsupport::TestDb fixture;
        {
            auto database = fixture.connect();
            const auto failures = firstrun::createPassOfficeSchema(*database);
            if (!failures.isEmpty()) {
                out << "schema failed: " << failures.first().error << Qt::endl;
                return 1;
            }
            fill(*database, count);
        }
        TOperatorSession session;
        session.IsSuperAdmin = true;
        ScriptedMessages messages;
        RecordingLauncher launcher;
        FixedClock clock;
        TMainDM dm(session, messages, launcher, clock);
        dm.connect(fixture.params());
        TDMFirm firm(dm);
        QTreeWidget tree;

        // warm both paths once
        plainSelect(dm.database());
        firm.BuildTree(&tree, 0);

        QList<double> selects, builds;
        // The two sides alternate within one loop, so a slow spell of the machine falls on both
        // and not on one alone.
        for (int i = 0; i < repeats; ++i) {
            selects.append(plainSelect(dm.database()));
            QElapsedTimer t;
            t.start();
            firm.BuildTree(&tree, 0);
            builds.append(t.nsecsElapsed() / 1e6);
        }
        const double sel = median(selects);
        const double build = median(builds);
        int nodes = 0;
        // The iterator also visits the children of collapsed nodes, so this counts the whole tree.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++nodes;
        out << "plain select of the rows: " << sel << " ms (median of " << repeats << ")" << Qt::endl;
        out << "BuildTree into a tree widget: " << build << " ms, " << nodes << " nodes" << Qt::endl;

        // The model is taken from the tree only after the builds are timed and the nodes counted.
        structmodel::StructModel model(orgtree::take(&tree));
        QHash<int, int> plants;
        {
            db::Transaction tr(dm.database(), db::Transaction::ReadOnly);
            plants = structmodel::readPlants(tr);
            // Tells the model which structure rows the database holds, before any save is made
            // from it.
            model.markStored(orgtree::readStructure(tr));
            tr.commit();
        }
        const auto plantOf = structmodel::plantLookup(plants);
        QList<double> saves;
        // A third as many rounds as the builds, but at least three: 25 repeats give 8 saves, 5
        // repeats give 3.
        for (int i = 0; i < std::max(3, repeats / 3); ++i) {
            QElapsedTimer t;
            t.start();
            // The transaction's start, the making of the rows and the commit are all timed. The
            // model is not changed between rounds, so each one saves the same tree.
            db::Transaction tr(dm.database());
            structmodel::save(tr, model.rows(plantOf), model.readRows());
            tr.commit();
            saves.append(t.nsecsElapsed() / 1e6);
        }
        out << "editor's save of the tree: " << median(saves) << " ms for " << model.rows(plantOf).size()
            << " rows" << Qt::endl;
        // Both medians are in milliseconds: a build of 11 ms against a select of 10 ms prints
        // 1.10. The save is reported above without a goal.
        out << "ratio tree " << QString::number(build / sel, 'f', 2) << " goal 1.1" << Qt::endl;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
