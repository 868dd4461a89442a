#pragma once
// Thin layer over the Firebird client's object API.
// Every statement runs in SQL dialect 1 on a WIN1251 connection; text is
// converted between CP1251 and QString here and nowhere else. BLOBs pass as
// bytes. Values are always bound as positional parameters ("?").

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird
{
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace db
{

// Firebird error codes the program reacts to.
namespace code
{
constexpr long ForeignKey = 335544466;     // violation of FOREIGN KEY constraint
constexpr long UniqueKey = 335544665;      // violation of PRIMARY or UNIQUE KEY constraint
constexpr long NoDup = 335544349;          // attempt to store duplicate value in unique index
constexpr long LockConflict = 335544345;   // lock conflict on no wait transaction
constexpr long Deadlock = 335544336;       // deadlock / update conflicts
constexpr long UpdateConflict = 335544878; // concurrent transaction number
constexpr long StringTruncation = 335544914;
constexpr long ArithExcept = 335544321; // arithmetic exception, numeric overflow, or string truncation
// The connection is gone: its attachment cannot be used any more.
constexpr long BadDbHandle = 335544324;      // invalid database handle (no active connection)
constexpr long Shutdown = 335544528;         // database shutdown
constexpr long ConnLost = 335544648;         // connection lost to pipe server
constexpr long NetworkError = 335544721;     // unable to complete network request to host
constexpr long NetReadError = 335544726;     // error reading data from the connection
constexpr long NetWriteError = 335544727;    // error writing data to the connection
constexpr long LostDbConnection = 335544741; // connection lost to database
constexpr long AttShutdown = 335544856;      // connection shutdown (the server or an administrator cut it)
// An attachment that failed.
constexpr long BadDbFormat = 335544323;     // file is not a valid database
constexpr long IoError = 335544344;         // I/O error during an operation for a file
constexpr long IoOpenError = 335544734;     // error while trying to open file
constexpr long IoAccessError = 335544739;   // error while trying to access file
constexpr long NoPrivilege = 335544352;     // no permission for read-write access to database
constexpr long Login = 335544472;           // user name and password are not defined
constexpr long Unavailable = 335544375;     // unavailable database
constexpr long ConnectReject = 335544421;   // connection rejected by remote interface
constexpr long NetConnectError = 335544722; // failed to establish a connection
constexpr long AlreadyOpened = 335545107;   // database already opened by an engine of another process
constexpr long WrongOds = 335544379;        // unsupported on-disk structure (found, supported: numbers)
// Text the layer refuses to pass (raised before the statement runs).
constexpr long Transliteration = 335544565; // a character the character set cannot hold
constexpr long MalformedString = 335544849; // a NUL in a text
} // namespace code

// A database error with the Firebird error codes (every isc_arg_gds of the
// status vector, outermost first) and the formatted text; beside them the
// numbers the errors carry (isc_arg_number, in order) and the system's error
// number of a failed file operation (errno; 0 when none).
class Error : public std::runtime_error
{
public:
    Error(const QString& text, std::vector<long> codes, std::vector<long> numbers = {}, int osError = 0);
    QString text() const { return m_text; }
    // The first Firebird error code, or 0 for errors raised by this layer.
    long code() const { return m_codes.empty() ? 0 : m_codes.front(); }
    const std::vector<long>& codes() const { return m_codes; }
    const std::vector<long>& numbers() const { return m_numbers; }
    int osError() const { return m_osError; }
    bool hasCode(long c) const;
    bool isForeignKey() const { return hasCode(code::ForeignKey); }
    bool isUnique() const { return hasCode(code::UniqueKey) || hasCode(code::NoDup); }
    bool isLockConflict() const;
    bool isConnectionLost() const;
    // Text the database cannot hold: a character outside its character set,
    // or a NUL.
    bool isUnfitText() const { return hasCode(code::Transliteration) || hasCode(code::MalformedString); }

private:
    QString m_text;
    std::vector<long> m_codes;
    std::vector<long> m_numbers;
    int m_osError = 0;
};

struct ConnectParams {
    QString database; // a plain file path opens the file in-process; "host:path" goes to a server
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("WIN1251");
    QString role;
};

class Transaction;

class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void connect(const ConnectParams& params);
    void disconnect();
    bool connected() const;
    const ConnectParams& params() const { return m_params; }

    // Creates a new empty database in dialect 1 with default character set WIN1251.
    static void create(const ConnectParams& params, int pageSize = 8192);

    // Runs one statement in its own transaction and commits it.
    void execute(const QString& sql, const QVariantList& params = {});
    // Next value of a generator, drawn in its own committed transaction.
    qint64 genId(const QString& generator, qint64 step = 1);
    // Raises a generator to atLeast, never lowers it: the one way a program
    // moves a generator other than drawing from it. Another connection may
    // draw meanwhile (a row numbered, not yet committed): the raise adds to
    // the value it finds, so the result is atLeast or more. Returns the
    // value after.
    qint64 raiseGenerator(const QString& generator, qint64 atLeast);

    // Catalogue checks (names compared upper-cased, as Firebird stores them).
    bool relationExists(const QString& relation);
    bool fieldExists(const QString& relation, const QString& field);
    bool generatorExists(const QString& generator);
    // True when the database is in read-only mode: nothing can be written.
    bool readOnly();

    Firebird::IAttachment* attachment() const { return m_att; }

private:
    Firebird::IAttachment* m_att = nullptr;
    ConnectParams m_params;
};

class Transaction
{
public:
    // ReadOnlySnapshot reads every statement as of the transaction's start.
    enum Mode { ReadWrite, ReadOnly, ReadOnlySnapshot };
    explicit Transaction(Database& db, Mode mode = ReadWrite);
    // Rolls back what is still active.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    bool active() const { return m_tra != nullptr; }
    void commit();
    void commitRetaining();
    void rollback();
    // Starts the transaction when it is not active yet.
    void ensureStarted()
    {
        if (!active())
            start();
    }

    Database& database() const { return m_db; }
    Firebird::ITransaction* handle() const { return m_tra; }

private:
    friend class Query;
    Database& m_db;
    Mode m_mode;
    Firebird::ITransaction* m_tra = nullptr;
};

// A timestamp as the database stores it: a date and a time of day in
// 1/10000 s, with no zone. A copy binds it back unchanged. As QDateTime it is
// a wall-clock moment without a zone (shared/walltime.h), the part below a
// millisecond cut.
struct Timestamp {
    static constexpr quint32 TicksPerSecond = 10000;
    static constexpr quint32 TicksPerDay = 86400 * TicksPerSecond;
    QDate date;        // invalid: no value
    quint32 ticks = 0; // 1/10000 s since midnight

    bool isValid() const { return date.isValid(); }
    QDateTime toDateTime() const;
    // "dd.MM.yyyy hh:mm:ss.zzzz"
    QString toString() const;
    static Timestamp fromDateTime(const QDateTime& moment);
    static QTime timeOf(quint32 ticks); // cut to the millisecond
    static quint32 ticksOf(const QTime& time);
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

class Query;

// Rows of a select kept as the engine handed them over (Query::fetchRows),
// for a copy that carries every value unchanged: bound to a statement whose
// parameters have the columns' types (Query::bind(first, rows, i)), each
// value moves byte for byte, with no conversion; a parameter of another
// type takes the value as value() reads it. value() reads as Query::value
// does, timestamps exact (Timestamp). No BLOB columns: their ids belong to
// the reading transaction. Copies share the rows; they never change.
class FetchedRows
{
public:
    FetchedRows();
    ~FetchedRows();
    FetchedRows(const FetchedRows&);
    FetchedRows& operator=(const FetchedRows&);
    FetchedRows(FetchedRows&&) noexcept;
    FetchedRows& operator=(FetchedRows&&) noexcept;

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    int columnCount() const;
    QVariant value(qsizetype row, int column) const;

private:
    friend class Query;
    struct Data;
    std::shared_ptr<const Data> d;
};

// A statement with positional parameters. Binding a QVariant:
//   null QVariant      -> NULL
//   QString            -> text (CP1251, composed first), or parsed for
//                         numeric/date columns; a character CP1251 cannot
//                         hold and a NUL are refused (Error::isUnfitText)
//   int/qint64/double  -> numbers; bool -> 1/0 or boolean
//   QDate/QDateTime/QTime -> date, timestamp, time: the value's own date
//                         and time fields, never converted between zones
//   Timestamp          -> the timestamp exactly, 1/10000 s included
//   QByteArray         -> BLOB bytes (or raw bytes for a text column)
// Reading: integers as int/qint64, scaled numbers and floats as double,
// text as QString (CHAR padding trimmed), DATE (dialect 1: timestamp) as a
// wall-clock QDateTime without a zone (shared/walltime.h; in the millisecond,
// or as Timestamp after setExactTimestamps), text BLOBs as QString, other
// BLOBs as QByteArray, NULL as a null QVariant.
class Query
{
public:
    // The transaction is started when needed.
    explicit Query(Transaction& tr, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    QString sql() const { return m_sql; }

    // Binds parameter i (0-based) for the next exec().
    void bind(int index, const QVariant& value);
    // Binds parameters first, first + 1, ... to the columns of row i of rows,
    // in order, for the next exec().
    void bind(int first, const FetchedRows& rows, qsizetype i);
    int paramCount();

    // Runs the statement; a select opens its cursor for next().
    void exec();
    void exec(const QVariantList& params);
    // Fetches the next row; false at the end.
    bool next();
    // Fetches every row still to come, kept as the engine hands them over;
    // the cursor is closed then. Throws for a BLOB column.
    FetchedRows fetchRows();
    void close();

    int columnCount();
    QString columnName(int i);            // alias, upper-case as Firebird gives it
    int columnIndex(const QString& name); // case-insensitive; -1 when absent
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    bool isNull(int i) const;
    // Rows touched by the last insert/update/delete.
    int rowsAffected();

    // Runs and returns the first column of the first row (null when none).
    QVariant scalar(const QVariantList& params = {});

    // BLOBs of every sub-type read as QByteArray, untouched (a text sub-type
    // is not decoded): for columns that hold bytes whatever they were declared.
    void setRawBlobs(bool raw);
    // Timestamps read as Timestamp, to the 1/10000 s: for a copy that must
    // carry every value unchanged.
    void setExactTimestamps(bool exact);

private:
    void prepare();
    void readRow();

    Transaction& m_tr;
    QString m_sql;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Convenience: all rows of a select, each a list of column values.
QList<QVariantList> selectAll(Transaction& tr, const QString& sql, const QVariantList& params = {});

// The first column of the first row of a select run in tr (started when
// needed); null when there is no row.
QVariant scalar(Transaction& tr, const QString& sql, const QVariantList& params = {});
// The same, read in a read-only transaction of its own.
QVariant scalar(Database& database, const QString& sql, const QVariantList& params = {});

// A table, column or generator name that is to be written into a statement's
// text (DDL and gen_id take no parameters): returned unchanged when it is a
// plain identifier (a Latin letter, then Latin letters, digits, "_" or "$",
// at most 31 characters); anything else throws Error, so no outside text can
// reach the statement this way.
QString identifier(const QString& name);

// CP1251 conversion used by the layer. toCp1251 composes the text first and
// throws Error (isUnfitText) when a character has no byte in the code page:
// nothing is ever encoded with a substitute.
QByteArray toCp1251(const QString& s);
QString fromCp1251(QByteArrayView b);
// True when the code page has a byte for c.
bool cp1251Holds(char16_t c);

} // namespace db

Q_DECLARE_METATYPE(db::Timestamp)
