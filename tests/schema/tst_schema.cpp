// The pass-office create and drop scripts on real fixture databases: the
// catalogue they leave, the seed rows, the behaviour of keys, triggers and
// foreign keys, and a drop-and-create run over a populated database.
#include "catalogue.h"
#include "schema/schema.h"
#include "shared/codec.h"
#include "shared/db.h"
#include "support/testdb.h"

#include <QtTest>

namespace
{

using db::scalar;

// Reads one number, be it a count(*), a flag or a key. A null value reads as 0.
int count(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    return scalar(d, sql, params).toInt();
}

// Gives the first column of every row as trimmed text. It opens its own transaction, so it sees
// only what has been committed by then. A null becomes an empty string.
QStringList column(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    QStringList out;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    for (const QVariantList& row : db::selectAll(tr, sql, params))
        out << row.value(0).toString().trimmed();
    return out;
}

// Keeps just the SQL of each failure, so that comparing with a list of expected statements prints
// the offending text when a test fails.
QStringList statementTexts(const QList<atscript::Failure>& failures)
{
    QStringList out;
    for (const auto& f : failures)
        out << f.statement();
    return out;
}

// Used to check both presence and start value in generatorsAndTheirValues(). A generator added to
// the script needs an entry here; one with a start value other than 0 also needs a case there.
const char* const kGenerators[] = {
    "GEN_TABOPER",    "GEN_DEPJOB",  "STATE_GEN",     "GEN_ALIENORG",  "GEN_PERSONNEL",   "GEN_HIST_PCARD",
    "GEN_GUESTCARD",  "GEN_HISTORY", "GEN_BPREQ",     "GEN_BPBLACK",   "GEN_BP_NUM",      "GEN_AUTO",
    "GEN_FREIGHT",    "GEN_TDOC",    "GEN_PARTNERS",  "GEN_LOGAUTO",   "GEN_AUTO_BP_NUM", "GEN_IMP_EXP",
    "GEN_POS_IMPEXP", "GEN_KPP",     "GEN_AUTOBLACK", "GEN_HIST_USER",
};

// Checked for presence only. The tables CLITYPES, CLITAB, VISITORS and CARDLOG are absent because
// they belong to the ACS database that the script extends.
const char* const kTables[] = {
    "PLANTS",     "TABOPER",        "DEPARTMENT",       "PROFESSION",      "STRUCTURE",   "STATE",
    "ALIENORG",   "PERSONNEL",      "PERSONNEL_PHOTOS", "HIST_PCARD",      "OPERFACTORS", "PERS_HISTORY",
    "DEPCH",      "BP_REQUEST",     "BP_BLACK_LIST",    "MODEL_BOOK",      "AUTO_BOOK",   "FREIGHT_BOOK",
    "TYPE_DOC",   "PARTNERS_BOOK",  "CARDLOG_AUTO",     "IMP_EXP_FREIGHT", "POS_IMPEXP",  "KPP",
    "SCHEME_KPP", "SCHEME_KPP_STR", "AUTO_BLACK_LIST",  "CARD_RETURN",     "GEN_NUMCARD", "HIST_USER",
};

} // namespace

// Most tests share one database, created once in initTestCase(), and Qt Test runs the slots in the
// order they are declared. A test that writes to the shared database deletes its rows again,
// because others count whole tables. Generator steps are not undone by deleting rows, so tests
// that expect start values must stay ahead of those that draw numbers. Tests that rebuild or
// repopulate the schema make their own fixture.
class TestSchema : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::TestDb> m_fixture;
    // Declared after its fixture so that it is destroyed first: the connection closes before the
    // database behind it goes away.
    std::unique_ptr<db::Database> m_db;
    // Filled by initTestCase() and judged later by createRunsCleanOnAFreshDatabase(), so a script
    // failure is reported as a test of its own.
    QList<atscript::Failure> m_createFailures;
    // Made by the first row of changedSeedRowsAreData() and reused by the following rows, which
    // saves creating a database for each.
    std::unique_ptr<testsupport::TestDb> m_seedFixture;
    std::unique_ptr<db::Database> m_seedDb;

private slots:
    // Qt Test calls this once before all other slots. The script's failures are only stored here,
    // not checked.
    void initTestCase()
    {
        m_fixture = std::make_unique<testsupport::TestDb>();
        m_db = m_fixture->connect();
        m_createFailures = firstrun::createPassOfficeSchema(*m_db);
    }

    // Every "@" of the stored scripts ends a line outside quotes and
    // comments: they read as by the plain rule (a line holding "@" ends the
    // statement at its first "@"), nothing left not run.
    void storedScriptsReadAsByTheLineRule()
    {
        // Each script is read twice, once by the simple rule written out below and once by
        // readJoined(), and both must give the same statements line for line. The simple rule
        // knows nothing of quotes or comments, so an "@" inside either would make the two results
        // differ.
        for (const QStringList& lines : {firstrun::createScriptLines(), firstrun::dropScriptLines()}) {
            QList<QStringList> plain;
            QStringList current;
            for (const QString& line : lines) {
                // Text after the first "@" of a line is dropped. For the lines "delete from A" and
                // "where B = 1@" the heads collect in current, and the "@" then closes them as one
                // statement of two lines.
                const qsizetype at = line.indexOf(QLatin1Char('@'));
                const QString head = at < 0 ? line : line.left(at);
                // Blank heads are not collected, so a line holding only "@" closes the statement
                // before it without adding an empty line to it.
                if (!head.trimmed().isEmpty())
                    current << head;
                // With nothing collected, a second "@" in a row yields no empty statement.
                if (at >= 0 && !current.isEmpty())
                    plain << current;
                if (at >= 0)
                    current.clear();
            }
            QList<QStringList> read;
            for (const atscript::Statement& s : atscript::readJoined(lines)) {
                // A statement that ended in any other way, such as by the script running out,
                // fails here and shows its text. This also covers trailing lines, which the simple
                // reader would leave in current without reporting them.
                QVERIFY2(s.end == atscript::End::At, qPrintable(s.lines.join(QLatin1Char('\n'))));
                read << s.lines;
            }
            QCOMPARE(read, plain);
        }
    }

    void scriptsHaveTheirStatementCounts()
    {
        // The counts are fixed on purpose: a statement added, lost or merged with its neighbour
        // through a missing "@" changes them. Whoever edits a script has to update the number
        // here.
        QCOMPARE(atscript::splitJoined(firstrun::createScriptLines()).size(), 112);
        QCOMPARE(atscript::splitJoined(firstrun::dropScriptLines()).size(), 84);
        // The rights of operator 1 are filled in when the script is read.
        const QString text = firstrun::createScriptLines().join(QLatin1Char('\n'));
        // The placeholder must be gone and the encoded rights must stand in the text. seedRows()
        // checks the same value from the other end by decoding what was stored.
        QVERIFY(!text.contains(QLatin1String("{ADMIN_PRIV}")));
        QVERIFY(text.contains(XorEncodeText(firstrun::adminRights())));
    }

    // Comparing the statements with an empty list, and not just their number with 0, makes a
    // failure name the SQL that did not run.
    void createRunsCleanOnAFreshDatabase() { QCOMPARE(statementTexts(m_createFailures), QStringList()); }

    // relationExists() is asked for each name, and the name itself is the failure message, so the
    // missing table can be told from the output.
    void tablesExist()
    {
        for (const char* t : kTables)
            QVERIFY2(m_db->relationExists(QString::fromLatin1(t)), t);
    }

    // Reads the start values, so it has to run before stateKeysComeFromTheTrigger() and
    // operatorNicknamesAreUnique(), which move generators of the same database.
    void generatorsAndTheirValues()
    {
        for (const char* g : kGenerators) {
            const QString name = QString::fromLatin1(g);
            // Presence is checked first, so that a missing generator is reported as such and not
            // as an error from reading its value.
            QCOMPARE(count(*m_db,
                           QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = ?"),
                           {name}),
                     1);
            // The script seeds operator 1, makes 1 to 7 and document types 1 to 4. The three
            // generators that do not start at 0 stand one above those highest keys, at 2, 8 and 5.
            qint64 expected = 0;
            if (name == QLatin1String("GEN_TABOPER"))
                expected = 2;
            else if (name == QLatin1String("GEN_AUTO"))
                expected = 8;
            else if (name == QLatin1String("GEN_TDOC"))
                expected = 5;
            // A step of 0 reads the value and leaves it where it was.
            QCOMPARE(m_db->genId(name, 0), expected);
        }
    }

    // Histories, document positions and scheme lines go with their parent row (CASCADE).
    // References to the lookup tables and checkpoints block the delete (RESTRICT). The later
    // delete tests try out the same rules on real rows.
    void foreignKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("deleteRule");
        QTest::newRow("fk_huser") << "FK_HUSER"
                                  << "HIST_PCARD"
                                  << "USER_ID"
                                  << "PERSONNEL"
                                  << "CASCADE";
        QTest::newRow("fk_phist") << "FK_PHIST"
                                  << "PERS_HISTORY"
                                  << "USER_ID"
                                  << "PERSONNEL"
                                  << "CASCADE";
        QTest::newRow("fk_automod") << "FK_AUTOMOD"
                                    << "AUTO_BOOK"
                                    << "COD_MOD"
                                    << "MODEL_BOOK"
                                    << "RESTRICT";
        QTest::newRow("fk_logpart") << "FK_LOGPART"
                                    << "CARDLOG_AUTO"
                                    << "COD_PART"
                                    << "PARTNERS_BOOK"
                                    << "RESTRICT";
        QTest::newRow("fk_iemod") << "FK_IEMOD"
                                  << "IMP_EXP_FREIGHT"
                                  << "COD_MOD"
                                  << "MODEL_BOOK"
                                  << "RESTRICT";
        QTest::newRow("fk_tpie") << "FK_TPIE"
                                 << "IMP_EXP_FREIGHT"
                                 << "COD_TYPE"
                                 << "TYPE_DOC"
                                 << "RESTRICT";
        QTest::newRow("fk_partie") << "FK_PARTIE"
                                   << "IMP_EXP_FREIGHT"
                                   << "COD_PART"
                                   << "PARTNERS_BOOK"
                                   << "RESTRICT";
        QTest::newRow("fk_posie") << "FK_POSIE"
                                  << "POS_IMPEXP"
                                  << "COD_IE"
                                  << "IMP_EXP_FREIGHT"
                                  << "CASCADE";
        QTest::newRow("fk_frtie") << "FK_FRTIE"
                                  << "POS_IMPEXP"
                                  << "COD_FR"
                                  << "FREIGHT_BOOK"
                                  << "RESTRICT";
        QTest::newRow("fk_schstr") << "FK_SCHSTR"
                                   << "SCHEME_KPP_STR"
                                   << "COD_SCH"
                                   << "SCHEME_KPP"
                                   << "CASCADE";
        QTest::newRow("fk_kpp") << "FK_KPP"
                                << "SCHEME_KPP_STR"
                                << "COD_KPP"
                                << "KPP"
                                << "RESTRICT";
    }

    void foreignKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, target);
        QFETCH(QString, deleteRule);
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        // Follows the key to the unique constraint it refers to, for the target table, and to its
        // own index, for the column. The join on index segments gives one row per column, so the
        // size check also proves that the key has a single column.
        const auto rows = db::selectAll(
            tr,
            QStringLiteral(
                "select rc.rdb$relation_name, s.rdb$field_name, uq.rdb$relation_name, ref.rdb$delete_rule "
                "from rdb$relation_constraints rc "
                "join rdb$ref_constraints ref on ref.rdb$constraint_name = rc.rdb$constraint_name "
                "join rdb$relation_constraints uq on uq.rdb$constraint_name = ref.rdb$const_name_uq "
                "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                "where rc.rdb$constraint_type = 'FOREIGN KEY' and rc.rdb$constraint_name = ?"),
            {name});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString().trimmed(), table);
        QCOMPARE(rows[0][1].toString().trimmed(), field);
        QCOMPARE(rows[0][2].toString().trimmed(), target);
        QCOMPARE(rows[0][3].toString().trimmed(), deleteRule);
    }

    // foreignKeys() looks up only the names it is given and would not notice an extra key. This
    // compares the full list for the whole database, so a new foreign key fails here until it is
    // added to both places.
    void foreignKeysAreExactlyThese()
    {
        const QStringList names =
            column(*m_db, QStringLiteral("select rdb$constraint_name from rdb$relation_constraints "
                                         "where rdb$constraint_type = 'FOREIGN KEY' "
                                         "order by rdb$constraint_name"));
        QCOMPARE(names, (QStringList{"FK_AUTOMOD", "FK_FRTIE", "FK_HUSER", "FK_IEMOD", "FK_KPP", "FK_LOGPART",
                                     "FK_PARTIE", "FK_PHIST", "FK_POSIE", "FK_SCHSTR", "FK_TPIE"}));
    }

    // Only plainly created indexes are listed, not those behind keys. KPP_SCH is the one unique
    // index and the one with two columns; it keeps a checkpoint from appearing twice in a scheme.
    void indexes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("unique");
        QTest::newRow("PERS_TABN") << "PERS_TABN"
                                   << "PERSONNEL" << QStringList{"TABN"} << false;
        QTest::newRow("CLI_HIST") << "CLI_HIST"
                                  << "PERS_HISTORY" << QStringList{"USER_ID"} << false;
        QTest::newRow("VIS_FIND") << "VIS_FIND"
                                  << "VISITORS" << QStringList{"FAMNAME"} << false;
        QTest::newRow("BP_VIS") << "BP_VIS"
                                << "BP_REQUEST" << QStringList{"F_NAME"} << false;
        QTest::newRow("BP_DT") << "BP_DT"
                               << "BP_REQUEST" << QStringList{"DATE_START"} << false;
        QTest::newRow("ALOG_NUM") << "ALOG_NUM"
                                  << "CARDLOG_AUTO" << QStringList{"NUM"} << false;
        QTest::newRow("IMPEXP_DT") << "IMPEXP_DT"
                                   << "IMP_EXP_FREIGHT" << QStringList{"DT"} << false;
        QTest::newRow("IMPEXP_NUM") << "IMPEXP_NUM"
                                    << "IMP_EXP_FREIGHT" << QStringList{"NUM_AUTO"} << false;
        QTest::newRow("KPP_SCH") << "KPP_SCH"
                                 << "SCHEME_KPP_STR" << QStringList{"COD_SCH", "COD_KPP"} << true;
        QTest::newRow("IHID_USER") << "IHID_USER"
                                   << "HIST_USER" << QStringList{"USER_ID"} << false;
        QTest::newRow("IHNUM_KD") << "IHNUM_KD"
                                  << "HIST_USER" << QStringList{"NUM_KD"} << false;
    }

    void indexes()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(bool, unique);
        // Comes first because it also catches a missing index. The unique flag alone would not:
        // read for an unknown name it gives 0, the same as for an index that is not unique.
        QCOMPARE(scalar(*m_db,
                        QStringLiteral("select rdb$relation_name from rdb$indices where rdb$index_name = ?"),
                        {name})
                     .toString()
                     .trimmed(),
                 table);
        QCOMPARE(count(*m_db,
                       QStringLiteral("select coalesce(rdb$unique_flag, 0) from rdb$indices "
                                      "where rdb$index_name = ?"),
                       {name}) == 1,
                 unique);
        // The columns are compared in index order, so for KPP_SCH the list must be COD_SCH and
        // then COD_KPP.
        QCOMPARE(
            column(*m_db,
                   QStringLiteral("select rdb$field_name from rdb$index_segments where rdb$index_name = ? "
                                  "order by rdb$field_position"),
                   {name}),
            fields);
    }

    // The row tags keep a mixed-case spelling, while the looked-up names are upper case: the
    // engine folds unquoted names to upper case when it stores them.
    void triggers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::newRow("CREATE_STATECd") << "CREATE_STATECD"
                                        << "STATE";
        QTest::newRow("TR_BPBlack_N") << "TR_BPBLACK_N"
                                      << "BP_BLACK_LIST";
    }

    // Checks only how the triggers are attached. What they do to an inserted row is the subject of
    // stateKeysComeFromTheTrigger().
    void triggers()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        const auto rows =
            db::selectAll(tr,
                          QStringLiteral("select rdb$relation_name, rdb$trigger_type, "
                                         "rdb$trigger_sequence, coalesce(rdb$trigger_inactive, 0) "
                                         "from rdb$triggers where rdb$trigger_name = ?"),
                          {name});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString().trimmed(), table);
        QCOMPARE(rows[0][1].toInt(), 1); // before insert
        QCOMPARE(rows[0][2].toInt(), 0);
        QCOMPARE(rows[0][3].toInt(), 0); // active
    }

    // The view's columns are compared as one ordered list, so a column that was added, dropped,
    // renamed or moved fails the test. Changing the view means changing this list with it.
    void listUsersColumnsInOrder()
    {
        QCOMPARE(column(*m_db,
                        QStringLiteral("select rdb$field_name from rdb$relation_fields "
                                       "where rdb$relation_name = 'LISTUSERS' order by rdb$field_position")),
                 (QStringList{"USER_ID",     "INDICATION",  "CLI_N",         "F_NAME",        "S_NAME",
                              "M_NAME",      "PLANT_ID",    "DEPARTMENT_ID", "PROFESSION_ID", "ORG_ID",
                              "JOB",         "TABN",        "NUM",           "CLI_KIND",      "W_PHONE",
                              "DATE_BRS",    "H_ADDR",      "H_PHONE",       "M_PHONE",       "P_NUM",
                              "P_ISSUED",    "P_ISSUEDAY",  "REGISTRATION",  "LEVEL_KD",      "CARD_STS",
                              "GETTINGDATE", "LOST_KD",     "DECISION",      "BLACK_LIST",    "DEPN",
                              "JOBN",        "ORGN",        "KIND_OPIS",     "CODE",          "NUM_KD",
                              "LREAL",       "CELLPOSITION"}));
    }

    // Types of the columns other parts of the system rely on.
    void columnTypes_data()
    {
        QTest::addColumn<QString>("table");
        // A length of 0 means that the length is not compared, which suits numbers, dates and
        // blobs. An empty collation or default means that the column must not have one of its own.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");   // RDB$FIELD_TYPE
        QTest::addColumn<int>("length"); // characters for text
        QTest::addColumn<QString>("collation");
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<QString>("defaultSource");
        // The engine's own type codes, the same ones that typeText() turns into names for the
        // catalogue dump.
        const int Smallint = 7, Integer = 8, Char = 14, Double = 27, Timestamp = 35, Varchar = 37, Blob = 261;
        QTest::newRow("PERSONNEL.INDICATION") << "PERSONNEL"
                                              << "INDICATION" << Char << 1 << "" << true << "default 0";
        QTest::newRow("PERSONNEL.F_NAME") << "PERSONNEL"
                                          << "F_NAME" << Varchar << 64 << "PXW_CYRL" << false << "";
        QTest::newRow("PERSONNEL.P_ISSUED") << "PERSONNEL"
                                            << "P_ISSUED" << Varchar << 200 << "PXW_CYRL" << false << "";
        QTest::newRow("PERSONNEL.DATE_BRS") << "PERSONNEL"
                                            << "DATE_BRS" << Timestamp << 0 << "" << false << "";
        QTest::newRow("DEPARTMENT.FULL_NAME") << "DEPARTMENT"
                                              << "FULL_NAME" << Varchar << 255 << "PXW_CYRL" << false << "";
        QTest::newRow("DEPARTMENT.NAME") << "DEPARTMENT"
                                         << "NAME" << Varchar << 64 << "PXW_CYRL" << true << "";
        QTest::newRow("DEPARTMENT.DOORS") << "DEPARTMENT"
                                          << "DOORS" << Blob << 0 << "" << false << "";
        QTest::newRow("TABOPER.NICKNAME") << "TABOPER"
                                          << "NICKNAME" << Varchar << 25 << "PXW_CYRL" << true << "";
        QTest::newRow("HIST_PCARD.CARD_STS") << "HIST_PCARD"
                                             << "CARD_STS" << Smallint << 0 << "" << true << "";
        QTest::newRow("HIST_USER.NUM_KD") << "HIST_USER"
                                          << "NUM_KD" << Varchar << 8 << "" << false << "";
        QTest::newRow("OPERFACTORS.FULLDEP") << "OPERFACTORS"
                                             << "FULLDEP" << Char << 1 << "" << false << "default 0";
        QTest::newRow("OPERFACTORS.LASTBUILD") << "OPERFACTORS"
                                               << "LASTBUILD" << Integer << 0 << "" << false << "";
        QTest::newRow("BP_REQUEST.REPEATED") << "BP_REQUEST"
                                             << "REPEATED" << Smallint << 0 << "" << false << "default 0";
        QTest::newRow("AUTO_BOOK.TP") << "AUTO_BOOK"
                                      << "TP" << Char << 1 << "" << false << "default 1";
        QTest::newRow("CARDLOG_AUTO.BRUTTO") << "CARDLOG_AUTO"
                                             << "BRUTTO" << Double << 0 << "" << false << "";
        QTest::newRow("CLITYPES.INDICATION") << "CLITYPES"
                                             << "INDICATION" << Char << 1 << "" << false << "";
        QTest::newRow("CLITYPES.PREFCARD") << "CLITYPES"
                                           << "PREFCARD" << Varchar << 2 << "PXW_CYRL" << false << "";
        QTest::newRow("CLITAB.CELLPOSITION") << "CLITAB"
                                             << "CELLPOSITION" << Varchar << 15 << "PXW_CYRL" << false << "";
        QTest::newRow("VISITORS.PASSPORT") << "VISITORS"
                                           << "PASSPORT" << Varchar << 128 << "PXW_CYRL" << false << "";
        QTest::newRow("VISITORS.PLANT_ID") << "VISITORS"
                                           << "PLANT_ID" << Integer << 0 << "" << false << "";
        QTest::newRow("CARDLOG.DT_RETURN") << "CARDLOG"
                                           << "DT_RETURN" << Timestamp << 0 << "" << false << "";
        QTest::newRow("CARDLOG.FIO_APPLIER") << "CARDLOG"
                                             << "FIO_APPLIER" << Varchar << 180 << "PXW_CYRL" << false << "";
        QTest::newRow("CARDLOG.BLANK") << "CARDLOG"
                                       << "BLANK" << Integer << 0 << "" << false << "";
    }

    void columnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(QString, collation);
        QFETCH(bool, notNull);
        QFETCH(QString, defaultSource);
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        // Collation numbers repeat between character sets, so the join needs both. Number 0 is the
        // character set's default and is left out on purpose, so such a column gives null, which
        // reads as the empty string expected in the table above. Nullability and default are taken
        // from the column alone, not from its domain.
        const auto rows = db::selectAll(
            tr,
            QStringLiteral(
                "select f.rdb$field_type, f.rdb$character_length, c.rdb$collation_name, "
                "coalesce(rf.rdb$null_flag, 0), cast(rf.rdb$default_source as varchar(60)), "
                "f.rdb$field_sub_type "
                "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "left join rdb$collations c on c.rdb$collation_id = rf.rdb$collation_id "
                "and c.rdb$character_set_id = f.rdb$character_set_id and rf.rdb$collation_id > 0 "
                "where rf.rdb$relation_name = ? and rf.rdb$field_name = ?"),
            {table, field});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toInt(), type);
        // Skipped for rows that give 0 as their length.
        if (length)
            QCOMPARE(rows[0][1].toInt(), length);
        QCOMPARE(rows[0][2].toString().trimmed(), collation);
        QCOMPARE(rows[0][3].toInt() == 1, notNull);
        QCOMPARE(rows[0][4].toString().trimmed(), defaultSource);
        if (type == 261)
            QCOMPARE(rows[0][5].toInt(), 0); // binary blob
    }

    // Checks the rows that the create script itself inserts: one enterprise, one operator, the
    // makes and the document types.
    void seedRows()
    {
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        // The values are compared as variants, so the keys must arrive as numbers and the name as
        // text, in the order of the select list.
        const auto plants = db::selectAll(tr, QStringLiteral("select PLANT_ID, NAME, FIRM_ID from PLANTS"));
        QCOMPARE(plants.size(), 1);
        QCOMPARE(plants[0], (QVariantList{0, QStringLiteral("Не определено"), 0}));

        const auto opers = db::selectAll(
            tr, QStringLiteral("select OPER_ID, NICKNAME, PRIV, PASSW, SA, PLANT_ID, F_NAME from TABOPER"));
        QCOMPARE(opers.size(), 1);
        QCOMPARE(opers[0][0].toInt(), 1);
        QCOMPARE(opers[0][1].toString(), QStringLiteral("admin"));
        // The rights are stored encoded, so they are decoded before the comparison with the plain
        // list.
        QCOMPARE(XorDecodeText(opers[0][2].toString()), firstrun::adminRights());
        // Holds for a null as well as for an empty password, since both read as an empty string.
        QCOMPARE(opers[0][3].toString(), QString());
        QCOMPARE(opers[0][4].toString(), QStringLiteral("1"));
        QCOMPARE(opers[0][5].toInt(), 0);

        // Code and name are joined into one text, such as "1 ЗИЛ", so a single ordered list checks
        // both and also shows that no further row exists.
        QCOMPARE(column(*m_db, QStringLiteral("select CODE || ' ' || NAME from MODEL_BOOK order by CODE")),
                 (QStringList{"1 ЗИЛ", "2 КРАЗ", "3 КАМАЗ", "4 ВАЗ", "5 ГАЗЕЛЬ", "6 МАЗ", "7 ГАЗ"}));
        QCOMPARE(column(*m_db, QStringLiteral("select CODE || ' ' || NAME from TYPE_DOC order by CODE")),
                 (QStringList{"1 накладная", "2 письмо", "3 требование", "4 материальный пропуск"}));
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from OPERFACTORS")), 0);
        // The seeds by themselves must not count as data, or a freshly created database would look
        // as if it were in use.
        QVERIFY(!firstrun::hasPassOfficeData(*m_db));
    }

    // The inserts pass keys of their own, and the triggers are expected to replace them with
    // generator values.
    void stateKeysComeFromTheTrigger()
    {
        // STATE_GEN starts at 0, so the codes 100 and 555 have to turn into 1 and 2. That holds
        // only while no earlier test has inserted into STATE.
        m_db->execute(QStringLiteral("insert into STATE (CODE, COD_DEP, PROFESSION_ID) values (100, 1, 1)"));
        m_db->execute(QStringLiteral("insert into STATE (CODE, COD_DEP, PROFESSION_ID) values (555, 1, 2)"));
        QCOMPARE(column(*m_db, QStringLiteral("select CODE from STATE order by PROFESSION_ID")),
                 (QStringList{"1", "2"}));
        m_db->execute(QStringLiteral("insert into BP_BLACK_LIST (N, F_NAME) values (77, 'Петров')"));
        // The key is compared with the generator's current value, read with step 0, so this check
        // does not depend on how many numbers were drawn before.
        QCOMPARE(count(*m_db, QStringLiteral("select N from BP_BLACK_LIST where F_NAME = 'Петров'")),
                 static_cast<int>(m_db->genId(QStringLiteral("GEN_BPBLACK"), 0)));
        // No row may be left under the key that the insert asked for.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from BP_BLACK_LIST where N = 77")), 0);
        // The rows go, but both generators keep their new values.
        m_db->execute(QStringLiteral("delete from STATE"));
        m_db->execute(QStringLiteral("delete from BP_BLACK_LIST"));
    }

    // One person gets two pass records and one history record; deleting the person has to remove
    // all three through FK_HUSER and FK_PHIST.
    void personDeleteCascades()
    {
        m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (10, 'Иванов')"));
        m_db->execute(
            QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CARD_STS) values (1, 10, 1)"));
        m_db->execute(
            QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CARD_STS) values (2, 10, 2)"));
        m_db->execute(
            QStringLiteral("insert into PERS_HISTORY (CODE, USER_ID, DATE_START) values (1, 10, ?)"),
            {QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        m_db->execute(QStringLiteral("delete from PERSONNEL where USER_ID = 10"));
        // The whole table is counted, not just the rows of person 10, so the test relies on
        // earlier ones having left it empty.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from HIST_PCARD")), 0);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from PERS_HISTORY")), 0);
    }

    // Two parent and child pairs in turn: a goods document with its positions, then a scheme with
    // its checkpoints.
    void documentAndSchemeDeletesCascade()
    {
        m_db->execute(QStringLiteral("insert into FREIGHT_BOOK (CODE, NAME) values (1, 'Цемент')"));
        m_db->execute(
            QStringLiteral("insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO) values (1, ?, 'А123')"),
            {QDateTime::currentDateTime()});
        m_db->execute(
            QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (1, 1, 1, 2.5)"));
        m_db->execute(
            QStringLiteral("insert into POS_IMPEXP (CODE, COD_IE, COD_FR, QUANTITY) values (2, 1, 1, 3)"));
        // Both positions must go with the document through FK_POSIE. The goods item they named is
        // not touched and is removed at the end.
        m_db->execute(QStringLiteral("delete from IMP_EXP_FREIGHT where CODE = 1"));
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from POS_IMPEXP")), 0);

        m_db->execute(QStringLiteral("insert into KPP (CODE, COMP) values (1, 'KPP-1')"));
        m_db->execute(QStringLiteral("insert into SCHEME_KPP (CODE, NAME) values (2, 'Схема')"));
        m_db->execute(QStringLiteral("insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) values (2, 1)"));
        // The pair of scheme 2 and checkpoint 1 is already stored, so the unique index KPP_SCH has
        // to refuse it the second time.
        QVERIFY_THROWS_EXCEPTION(
            db::Error,
            m_db->execute(QStringLiteral("insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) values (2, 1)")));
        // Deleting the scheme takes its line along, and only then can the checkpoint be deleted:
        // FK_KPP would block it while a line still refers to it.
        m_db->execute(QStringLiteral("delete from SCHEME_KPP where CODE = 2"));
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from SCHEME_KPP_STR")), 0);
        m_db->execute(QStringLiteral("delete from KPP"));
        m_db->execute(QStringLiteral("delete from FREIGHT_BOOK"));
    }

    // Each row gives the inserts that create a reference, the delete that must be refused, and the
    // clean-up. Clean-up statements run in order, with the referring table first, because the same
    // key would block the other order.
    void referencedRowsCannotBeDeleted_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("deleteSql");
        QTest::addColumn<QStringList>("cleanup");
        // Makes 3 and 4 and document type 2 are seeds, so these cases insert only the referring
        // row, and the clean-up must leave the seed in place.
        QTest::newRow("make of a vehicle")
            << QStringList{"insert into AUTO_BOOK (CODE, NUM, COD_MOD) values (1, 'А001', 3)"}
            << "delete from MODEL_BOOK where CODE = 3" << QStringList{"delete from AUTO_BOOK"};
        QTest::newRow("make of a goods document")
            << QStringList{"insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO, COD_MOD) values (5, "
                           "'01.01.2024', "
                           "'В002', 4)"}
            << "delete from MODEL_BOOK where CODE = 4" << QStringList{"delete from IMP_EXP_FREIGHT"};
        QTest::newRow("document type")
            << QStringList{"insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO, COD_TYPE) values (6, "
                           "'01.01.2024', "
                           "'В003', 2)"}
            << "delete from TYPE_DOC where CODE = 2" << QStringList{"delete from IMP_EXP_FREIGHT"};
        QTest::newRow("partner of a vehicle pass")
            << QStringList{"insert into PARTNERS_BOOK (CODE, NAME) values (1, 'ООО Ромашка')",
                           "insert into CARDLOG_AUTO (CODE, NUM, COD_PART) values (1, 'С004', 1)"}
            << "delete from PARTNERS_BOOK where CODE = 1"
            << QStringList{"delete from CARDLOG_AUTO", "delete from PARTNERS_BOOK"};
        QTest::newRow("partner of a goods document")
            << QStringList{"insert into PARTNERS_BOOK (CODE, NAME) values (2, 'ЗАО Лютик')",
                           "insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO, COD_PART) values (7, "
                           "'01.01.2024', "
                           "'Е005', 2)"}
            << "delete from PARTNERS_BOOK where CODE = 2"
            << QStringList{"delete from IMP_EXP_FREIGHT", "delete from PARTNERS_BOOK"};
        // The position is not cleaned up by name. Deleting the goods document takes it along by
        // cascade, which frees the goods item for the second statement.
        QTest::newRow("goods item")
            << QStringList{"insert into FREIGHT_BOOK (CODE, NAME) values (3, 'Песок')",
                           "insert into IMP_EXP_FREIGHT (CODE, DT, NUM_AUTO) values (8, '01.01.2024', "
                           "'К006')",
                           "insert into POS_IMPEXP (CODE, COD_IE, COD_FR) values (3, 8, 3)"}
            << "delete from FREIGHT_BOOK where CODE = 3"
            << QStringList{"delete from IMP_EXP_FREIGHT", "delete from FREIGHT_BOOK"};
        // Deleting the scheme removes its line by cascade, so that the checkpoint can be deleted
        // after it.
        QTest::newRow("checkpoint")
            << QStringList{"insert into KPP (CODE, COMP) values (4, 'KPP-4')",
                           "insert into SCHEME_KPP (CODE, NAME) values (5, 'Схема 5')",
                           "insert into SCHEME_KPP_STR (COD_SCH, COD_KPP) values (5, 4)"}
            << "delete from KPP where CODE = 4" << QStringList{"delete from SCHEME_KPP", "delete from KPP"};
    }

    void referencedRowsCannotBeDeleted()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, deleteSql);
        QFETCH(QStringList, cleanup);
        for (const QString& s : setup)
            m_db->execute(s);
        // A delete that succeeds is itself the failure here, which is why the line after it ends
        // the test.
        try {
            m_db->execute(deleteSql);
            QFAIL("the delete went through");
        } catch (const db::Error& e) {
            // Being refused is not enough: a misspelled statement would throw as well. The error
            // has to be the foreign key kind, and otherwise its text is shown.
            QVERIFY2(e.isForeignKey(), qPrintable(e.text()));
        }
        for (const QString& s : cleanup)
            m_db->execute(s);
    }

    // A person with no department, job, organisation, user type or card must still be listed. If
    // the view stopped keeping people without a match in those tables, the row would disappear and
    // the size check would fail.
    void listUsersHasARowForABarePerson()
    {
        m_db->execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, S_NAME, CELLPOSITION) "
                                     "values (20, 'Сидоров', 'Пётр', 'П-1')"));
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        const auto rows =
            db::selectAll(tr, QStringLiteral("select USER_ID, INDICATION, F_NAME, CELLPOSITION, DEPN, "
                                             "JOBN, ORGN, KIND_OPIS, CODE, NUM_KD, LREAL "
                                             "from LISTUSERS where USER_ID = 20"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toInt(), 20);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("0")); // the column default
        QCOMPARE(rows[0][2].toString(), QStringLiteral("Сидоров"));
        QCOMPARE(rows[0][3].toString(), QStringLiteral("П-1"));
        // Columns 4 to 10 of the select, DEPN to LREAL, come from the joined tables and so must be
        // null. The column number is the failure message.
        for (int i = 4; i < rows[0].size(); ++i)
            QVERIFY2(rows[0][i].isNull(), qPrintable(QString::number(i)));
        tr.commit();
        m_db->execute(QStringLiteral("delete from PERSONNEL"));
    }

    // The counterpart of the bare person: every reference is filled in, and the view has to bring
    // the matching name or card value for each.
    void listUsersJoinsTheNames()
    {
        m_db->execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS) values (0, 'Штатный')"));
        // The key is read back and not taken to be the 0 that was inserted. The same is done for
        // the card below, and both values are then passed as parameters.
        const int kind =
            count(*m_db, QStringLiteral("select CLI_KIND from CLITYPES where KIND_OPIS = 'Штатный'"));
        m_db->execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, LEVEL_KD) values (0, 255, '000000FF', 7)"));
        const int card = count(*m_db, QStringLiteral("select N from CLITAB where CODE = 255"));
        m_db->execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (1, 'Цех 1')"));
        m_db->execute(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (2, 'Токарь')"));
        m_db->execute(QStringLiteral("insert into ALIENORG (ORG_ID, NAME) values (3, 'Арендатор')"));
        m_db->execute(
            QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, DEPARTMENT_ID, "
                           "PROFESSION_ID, ORG_ID, CLI_KIND, LEVEL_KD) values (21, '1', ?, 'Орлов', 1, 2, "
                           "3, ?, 5)"),
            {card, kind});
        db::Transaction tr(*m_db, db::Transaction::ReadOnly);
        // There is no where clause, so the single expected row also depends on PERSONNEL having
        // been empty before this test.
        const auto rows =
            db::selectAll(tr, QStringLiteral("select DEPN, JOBN, ORGN, KIND_OPIS, CODE, NUM_KD, LREAL, "
                                             "LEVEL_KD from LISTUSERS"));
        QCOMPARE(rows.size(), 1);
        // The last two values tell two levels apart: LREAL is the 7 stored with the card, while
        // LEVEL_KD is the person's own 5.
        QCOMPARE(rows[0],
                 (QVariantList{QStringLiteral("Цех 1"), QStringLiteral("Токарь"), QStringLiteral("Арендатор"),
                               QStringLiteral("Штатный"), 255, QStringLiteral("000000FF"), 7, 5}));
        tr.commit();
        // Empties every table this test filled, because the database is shared with the tests that
        // follow.
        for (const char* sql : {"delete from PERSONNEL", "delete from DEPARTMENT", "delete from PROFESSION",
                                "delete from ALIENORG", "delete from CLITAB", "delete from CLITYPES"})
            m_db->execute(QString::fromLatin1(sql));
    }

    // The seeded operator already has the nickname, so a second one has to be refused even under a
    // free key.
    void operatorNicknamesAreUnique()
    {
        try {
            m_db->execute(QStringLiteral("insert into TABOPER (OPER_ID, NICKNAME) values (2, 'admin')"));
            QFAIL("a second admin was stored");
        } catch (const db::Error& e) {
            // Checks that the refusal is a uniqueness error and not, for instance, a missing
            // mandatory column.
            QVERIFY2(e.isUnique(), qPrintable(e.text()));
        }
        // The script leaves this generator at 2, so the first number drawn is 3, past the seeded
        // operator. The mixed-case name reaches the same generator as GEN_TABOPER. The call moves
        // it for good, so generatorsAndTheirValues(), which expects 2, must run earlier.
        QCOMPARE(m_db->genId(QStringLiteral("GEN_TabOper")), 3);
    }

    // A populated database run through drop and create: its pass-office data
    // is gone, the kinds of user types and pass numbers of cards stay, and
    // only the statements over what the drop script keeps fail.
    void dropAndCreateOverAPopulatedDatabase()
    {
        // Uses its own database, since the rebuild would wipe what the other tests share.
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        db::Database& d = *database;
        QCOMPARE(statementTexts(firstrun::createPassOfficeSchema(d)), QStringList());
        QVERIFY(!firstrun::hasPassOfficeData(d));

        // The first type has a prefix and the second has none. After the rebuild both must show
        // none, because the prefix column is dropped and added again, while the name and
        // INDICATION stay.
        d.execute(QStringLiteral("insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION, PREFCARD) "
                                 "values (0, 'Штат', '1', 'ШТ')"));
        d.execute(QStringLiteral(
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (0, 'Гость', '4')"));
        d.execute(
            QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, CELLPOSITION) values (0, 1, '00000001', "
                           "'ШТ15')"));
        d.execute(QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (1, 'Бухгалтерия')"));
        d.execute(
            QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME, DEPARTMENT_ID) values (1, 'Иванов', 1)"));
        d.execute(QStringLiteral("insert into HIST_PCARD (HIST_ID, USER_ID, CARD_STS) values (1, 1, 1)"));
        d.execute(QStringLiteral("insert into TABOPER (OPER_ID, NICKNAME) values (2, 'oper')"));
        d.execute(QStringLiteral("insert into MODEL_BOOK (CODE, NAME) values (8, 'УАЗ')"));
        d.execute(QStringLiteral("insert into OPERFACTORS (NAMEGUEST) values ('Разовый пропуск')"));
        d.execute(
            QStringLiteral("insert into VISITORS (N, FAMNAME, PASSPORT) values (1, 'Гостев', 'АА 123')"));
        // A table that neither script is meant to touch. Its row must still read 9 after the
        // rebuild.
        d.execute(QStringLiteral(
            "create table GUEST_PARAM (CLI_KIND integer not null primary key, LEVEL_KD smallint)"));
        d.execute(QStringLiteral("insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (2, 9)"));
        // Moves the generator to 40, so that the later check for 0 proves it was created anew and
        // not just left alone.
        d.genId(QStringLiteral("GEN_PERSONNEL"), 40);
        QVERIFY(firstrun::hasPassOfficeData(d));

        const QList<atscript::Failure> failures = firstrun::rebuildPassOfficeSchema(d);
        // The columns INDICATION and CELLPOSITION survive the drop together with their contents,
        // so adding them again has to fail. These two failures are the expected ones; any other
        // statement in the list means that something was not dropped or not re-created.
        QCOMPARE(statementTexts(failures),
                 (QStringList{"alter table CLITYPES add INDICATION char(1)",
                              "alter table CLITAB add CELLPOSITION varchar(15) character set WIN1251 collate "
                              "PXW_CYRL"}));
        for (const auto& f : failures)
            QVERIFY(!f.error.isEmpty());

        for (const char* t : {"PERSONNEL", "HIST_PCARD", "DEPARTMENT", "OPERFACTORS"})
            QCOMPARE(count(d, QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0);
        // Operator "oper" is gone and the seeded one is back. In the same way the added make 8
        // disappears and the 7 seeded makes remain.
        QCOMPARE(column(d, QStringLiteral("select NICKNAME from TABOPER")), QStringList{"admin"});
        QCOMPARE(count(d, QStringLiteral("select count(*) from MODEL_BOOK")), 7);
        QCOMPARE(d.genId(QStringLiteral("GEN_PERSONNEL"), 0), 0);
        // Concatenating with a null would make the whole text null, so a missing prefix is
        // replaced by "-". Expected are the kept INDICATION values 4 and 1, each without a prefix.
        QCOMPARE(column(d, QStringLiteral(
                               "select KIND_OPIS || ':' || INDICATION || ':' || coalesce(PREFCARD, '-') "
                               "from CLITYPES order by KIND_OPIS")),
                 (QStringList{"Гость:4:-", "Штат:1:-"}));
        QCOMPARE(column(d, QStringLiteral("select CELLPOSITION from CLITAB")), QStringList{"ШТ15"});
        // The visitor's row stays, as the table belongs to the ACS, but the passport column is new
        // and therefore empty.
        QCOMPARE(count(d, QStringLiteral("select count(*) from VISITORS where PASSPORT is null")), 1);
        QCOMPARE(count(d, QStringLiteral("select LEVEL_KD from GUEST_PARAM where CLI_KIND = 2")), 9);
        QVERIFY(d.relationExists(QStringLiteral("LISTUSERS")));
        QVERIFY(!d.relationExists(QStringLiteral("DUAL")));
        // User types and cards that were kept do not count as pass-office data, so the rebuilt
        // database must read as unused again.
        QVERIFY(!firstrun::hasPassOfficeData(d));
    }

    // A PERSONNEL table kept by an object the drop script does not know:
    // emptied, its name columns renewed, the rest of the schema re-created.
    void survivingPersonnelIsRepaired()
    {
        // Works on its own database, because the extra view makes the rebuild end in a state that
        // other tests must not see.
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        db::Database& d = *database;
        QCOMPARE(statementTexts(firstrun::createPassOfficeSchema(d)), QStringList());
        d.execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (1, 'Иванов')"));
        // The view depends on PERSONNEL, so the engine refuses to drop the table for as long as
        // the view exists.
        d.execute(QStringLiteral("create view V_KEEP (USER_ID) as select USER_ID from PERSONNEL"));

        const QStringList failed = statementTexts(firstrun::rebuildPassOfficeSchema(d));
        // The table is still there, so its create statement must be the first to fail. Only the
        // beginning is compared, as the full statement lists all columns. The index on TABN
        // survived with the table, so creating it again fails too.
        QVERIFY(failed.first().startsWith(QLatin1String("create table PERSONNEL (")));
        QVERIFY(failed.contains(QStringLiteral("create index PERS_TABN on PERSONNEL (TABN)")));
        QCOMPARE(count(d, QStringLiteral("select count(*) from PERSONNEL")), 0);
        // The name columns were dropped and added again: they now come last.
        QCOMPARE(column(d, QStringLiteral(
                               "select first 3 rdb$field_name from rdb$relation_fields "
                               "where rdb$relation_name = 'PERSONNEL' order by rdb$field_position desc")),
                 (QStringList{"M_NAME", "S_NAME", "F_NAME"}));
        QVERIFY(d.relationExists(QStringLiteral("HIST_PCARD")));
        QVERIFY(d.relationExists(QStringLiteral("LISTUSERS")));
        // Writing a name and reading it back through LISTUSERS shows that the renewed column and
        // the re-created view work together.
        d.execute(QStringLiteral("insert into PERSONNEL (USER_ID, F_NAME) values (2, 'Петров')"));
        QCOMPARE(column(d, QStringLiteral("select F_NAME from LISTUSERS")), QStringList{"Петров"});
    }

    // The first three rows fill a column in an ACS table. The other three add a row to one of the
    // pass office's own tables. Each change alone has to be enough for the probe.
    void dataProbesSeeTheAddedAcsColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("visitor's passport") << "update VISITORS set PASSPORT = 'АБ 1'";
        QTest::newRow("guest pass operator") << "update CARDLOG set NICKNAME = 'admin'";
        QTest::newRow("type prefix") << "update CLITYPES set PREFCARD = 'Г'";
        QTest::newRow("an enterprise") << "insert into PLANTS (PLANT_ID, NAME) values (5, 'Завод')";
        QTest::newRow("a document type") << "insert into TYPE_DOC (CODE, NAME) values (5, 'акт')";
        QTest::newRow("a journal row") << "insert into HIST_USER (CODE, COD_EVENT) values (1, 1)";
    }

    void dataProbesSeeTheAddedAcsColumns()
    {
        QFETCH(QString, sql);
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        db::Database& d = *database;
        // The probe must also work before the script has run, when the tables and columns it looks
        // for are not there yet, and must answer no.
        QVERIFY(!firstrun::hasPassOfficeData(d)); // no schema yet
        firstrun::createPassOfficeSchema(d);
        // Rows the ACS could hold by itself, with nothing in the columns tested here. They must
        // not count as data, which the check before the update confirms. They also give the
        // updates something to change: on an empty table an update would alter no row, and the
        // probe would rightly stay at no.
        d.execute(QStringLiteral("insert into VISITORS (N, FAMNAME) values (1, 'Гостев')"));
        d.execute(
            QStringLiteral("insert into CARDLOG (N, FAMNAME) values (gen_id(G_CARDLOG_N, 1), 'Гостев')"));
        d.execute(QStringLiteral(
            "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (0, 'Гость', '4')"));
        QVERIFY(!firstrun::hasPassOfficeData(d));
        // The only change between the two probes, so the switch from no to yes is due to it.
        d.execute(sql);
        QVERIFY(firstrun::hasPassOfficeData(d));
    }

    // A seeded row changed since the script ran counts as data: re-running
    // the script would silently undo the change (operator 1's password).
    void changedSeedRowsAreData_data()
    {
        // Each row changes a single thing: one column of a seed, or a seed removed. A probe that
        // skipped one of these columns, or only counted rows, would miss at least one case.
        QTest::addColumn<QString>("sql");
        QTest::newRow("operator 1's password") << "update TABOPER set PASSW = '5A1B' where OPER_ID = 1";
        QTest::newRow("operator 1's rights") << "update TABOPER set PRIV = '00' where OPER_ID = 1";
        QTest::newRow("operator 1's name") << "update TABOPER set F_NAME = 'Иванов' where OPER_ID = 1";
        QTest::newRow("operator 1's enterprise") << "update TABOPER set PLANT_ID = 3 where OPER_ID = 1";
        QTest::newRow("operator 1 not superadmin") << "update TABOPER set SA = '0' where OPER_ID = 1";
        // Fewer rows than the script wrote count as a change too, here and for the deleted make
        // below.
        QTest::newRow("operator 1 gone") << "delete from TABOPER";
        QTest::newRow("enterprise 0 renamed") << "update PLANTS set NAME = 'Завод' where PLANT_ID = 0";
        QTest::newRow("enterprise 0's firm") << "update PLANTS set FIRM_ID = 1 where PLANT_ID = 0";
        QTest::newRow("enterprise 0's user type") << "update PLANTS set CLI_KIND = 2 where PLANT_ID = 0";
        QTest::newRow("enterprise 0's guest doors") << "update PLANTS set GDOORS = x'01' where PLANT_ID = 0";
        QTest::newRow("a make renamed") << "update MODEL_BOOK set NAME = 'ГАЗ-3307' where CODE = 7";
        QTest::newRow("a make deleted") << "delete from MODEL_BOOK where CODE = 2";
        QTest::newRow("a document type renamed") << "update TYPE_DOC set NAME = 'счет' where CODE = 1";
    }

    void changedSeedRowsAreData()
    {
        QFETCH(QString, sql);
        // Runs for the first row only. Later rows find the database as the end of this method left
        // it.
        if (!m_seedFixture) {
            m_seedFixture = std::make_unique<testsupport::TestDb>();
            m_seedDb = m_seedFixture->connect();
            QCOMPARE(statementTexts(firstrun::createPassOfficeSchema(*m_seedDb)), QStringList());
        }
        db::Database& d = *m_seedDb;
        // Besides setting the starting point, this proves that the previous row's clean-up really
        // brought the seeds back.
        QVERIFY(!firstrun::hasPassOfficeData(d));
        d.execute(sql);
        QVERIFY(firstrun::hasPassOfficeData(d));

        // The seeds again, as the script writes them, for the next row.
        for (const char* t : {"TABOPER", "PLANTS", "MODEL_BOOK", "TYPE_DOC"})
            d.execute(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The seeds are taken from the script itself, so they cannot drift from what it writes. Of
        // all its statements only those that begin with "insert into" are run, and the lines of
        // each are joined again first. The tables have to be emptied before, or the seeds that are
        // still present would collide with the new ones.
        for (const QStringList& statement : atscript::splitJoined(firstrun::createScriptLines()))
            if (statement.first().startsWith(QLatin1String("insert into")))
                d.execute(statement.join(QLatin1Char('\n')));
    }

    // Operator 1 without a password either way, and seeded rows written again
    // with the values they had, are no data.
    void untouchedSeedRowsAreNoData()
    {
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        db::Database& d = *database;
        firstrun::createPassOfficeSchema(d);
        // The fresh seed and this null must be treated alike, so resetting the password to nothing
        // is not taken for a change.
        d.execute(QStringLiteral("update TABOPER set PASSW = null where OPER_ID = 1"));
        // These two updates touch rows but leave their values equal, so the probe has to judge by
        // content and not by whether a row was written.
        d.execute(QStringLiteral("update MODEL_BOOK set NAME = NAME"));
        d.execute(QStringLiteral("update PLANTS set NAME = ? where PLANT_ID = 0"),
                  {QStringLiteral("Не определено")});
        QVERIFY(!firstrun::hasPassOfficeData(d));
    }

    // Everything the create script adds to the ACS database, line by line:
    // every column with its type, length, character set, collation,
    // nullability and default, the keys, indexes, triggers and generators.
    void catalogueAsExpected()
    {
        testsupport::TestDb fixture;
        auto database = fixture.connect();
        // Taken before the script runs, so that the ACS's own tables, keys and generators drop out
        // of the comparison.
        const QStringList before = cataloguetest::catalogue(*database);
        QCOMPARE(statementTexts(firstrun::createPassOfficeSchema(*database)), QStringList());
        const QStringList actual = cataloguetest::added(before, cataloguetest::catalogue(*database));

        const QString expectedPath = QFINDTESTDATA("schema_catalogue.txt");
        // The lookup gives an empty path when the file is not found. Checking it here reports that
        // plainly, before the attempt to open it.
        QVERIFY2(!expectedPath.isEmpty(), "schema_catalogue.txt not found");
        QFile file(expectedPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList expected;
        // Blank lines and lines starting with "#" are skipped, so the expected file can carry
        // notes between its entries.
        for (const QString& line : atscript::textLines(QString::fromUtf8(file.readAll())))
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                expected << line;

        // The order counts as well: the expected lines must stand in the order in which
        // catalogue() writes them.
        if (actual != expected) {
            // The whole dump beside the test, for a diff.
            const QString dumpPath = QDir::temp().filePath(QStringLiteral("schema_catalogue.actual.txt"));
            // Written to the system's temporary directory, replacing the dump of an earlier run.
            // If it cannot be opened, the test still goes on to report the first difference.
            QFile dump(dumpPath);
            if (dump.open(QIODevice::WriteOnly))
                dump.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            for (qsizetype i = 0; i < qMax(actual.size(), expected.size()); ++i) {
                const QString a = actual.value(i, QStringLiteral("<none>"));
                const QString e = expected.value(i, QStringLiteral("<none>"));
                if (a != e)
                    QFAIL(qPrintable(QStringLiteral("line %1: got \"%2\", expected \"%3\" (dump: %4)")
                                         .arg(i + 1)
                                         .arg(a, e, dumpPath)));
            }
        }
    }

    // Drop and create over a database that holds data leave the catalogue
    // of a fresh create, generator values included.
    void dropAndCreateGivesTheFreshCatalogue()
    {
        // The reference: a database on which the create script ran once and nothing else happened.
        testsupport::TestDb freshFixture;
        auto fresh = freshFixture.connect();
        firstrun::createPassOfficeSchema(*fresh);

        testsupport::TestDb usedFixture;
        auto used = usedFixture.connect();
        firstrun::createPassOfficeSchema(*used);
        // Draws from generators as well as adding rows. GEN_DEPJOB goes to 1, GEN_PERSONNEL to 5,
        // and the insert into STATE moves its generator through the trigger. Had the rebuild left
        // one of them, its line in the dump would show a different value.
        used->execute(
            QStringLiteral("insert into DEPARTMENT (CODE, NAME) values (gen_id(GEN_DEPJOB, 1), 'Цех')"));
        used->execute(QStringLiteral(
            "insert into PERSONNEL (USER_ID, F_NAME) values (gen_id(GEN_PERSONNEL, 5), 'Иванов')"));
        used->execute(QStringLiteral("insert into STATE (COD_DEP, PROFESSION_ID) values (1, 1)"));
        used->execute(QStringLiteral("update TABOPER set PASSW = '5A1B' where OPER_ID = 1"));
        used->execute(QStringLiteral("update CLITYPES set PREFCARD = 'Ш'"));
        // The returned failures are not looked at, since some are expected, as
        // dropAndCreateOverAPopulatedDatabase() shows. Here the resulting catalogue is what
        // counts.
        firstrun::rebuildPassOfficeSchema(*used);

        // The two dumps are compared in both directions, because added() reports only what its
        // second list has on top. It ignores order, so columns that were dropped and added again
        // may stand at another position without failing the test.
        const QStringList a = cataloguetest::catalogue(*fresh);
        const QStringList b = cataloguetest::catalogue(*used);
        // Whatever differs, shown as text.
        QCOMPARE(cataloguetest::added(a, b).join(QLatin1Char('\n')), QString());
        // The drop script also drops the ACS's unused table DUAL.
        QCOMPARE(cataloguetest::added(b, a).join(QLatin1Char('\n')),
                 QStringLiteral("table DUAL\ncolumn DUAL.CD integer"));
        // Guards against a dump that came out nearly empty, for which the two comparisons would
        // prove very little.
        QVERIFY(a.size() > 300);
    }
};

// Supplies main() and runs the slots of the class. As the class is declared in this source file
// and not in a header, its generated meta-object code has to be included after it.
QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
