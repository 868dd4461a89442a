/*
 * Wraps the Firebird client interfaces in objects that pass QVariant values to and from SQL
 * statements and report failures as db::Error. A Database holds the attachment, a Transaction is
 * started on it, and a Query prepares its SQL there, writes bound values into an input message,
 * runs it and reads rows from an output message. Both messages are raw byte buffers whose layout
 * prepare copies from the metadata into Field records. Rows are taken one at a time or kept whole
 * as FetchedRows, whose bytes can be bound to another statement. Objects must end in reverse
 * order: query, transaction, database.
 */
#include "shared/db.h"

#include "shared/fieldtext.h"
#include "shared/walltime.h"

#include <firebird/Interface.h>

#include <QHash>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace Firebird;

namespace db
{

namespace
{

// Given both to the attachment and to each prepare, so a connection and its statements agree.
constexpr unsigned Dialect = 1;
constexpr unsigned CharsetNone = 0;
constexpr unsigned CharsetOctets = 1;
// Sets 3 and 4 are encoded and decoded as UTF-8; encodeText and decodeText treat any other id as
// code page 1251.
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;

// The engine opens its shared files (/tmp/firebird) in a loop that repeats
// while errno says EINTR, whatever the call's own result: an EINTR left over
// from an earlier interrupted call of this thread (a signal taken while the
// event loop waited) makes it spin for ever. Cleared before each attach,
// create, detach and shutdown, the calls that open those files.
void clearStaleErrno()
{
    errno = 0;
}

// The static is initialised once even if several threads ask together, so the exit handler is
// registered once too. Callers don't own the pointer.
IMaster* master()
{
    static IMaster* m = [] {
        IMaster* mm = fb_get_master_interface();
        // The embedded engine keeps threads of its own: stop them before exit.
        std::atexit([] {
            IMaster* x = fb_get_master_interface();
            // This wrapper records an error instead of throwing; an exception leaving an exit
            // handler would terminate the process.
            CheckStatusWrapper st(x->getStatus());
            clearStaleErrno();
            x->getDispatcher()->shutdown(&st, 0, fb_shutrsn_app_stopped);
            st.dispose();
        });
        return mm;
    }();
    return m;
}

IUtil* util()
{
    return master()->getUtilInterface();
}

// A status wrapper that throws FbException and frees its status object.
struct Status : ThrowStatusWrapper {
    // Made inside the lambda given to guarded. It throws as soon as a call leaves an error in it,
    // so the lines after an engine call run only when that call succeeded.
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
};

// Flattens the engine's status vector. One failure can chain several codes and the telling one
// need not come first, so each is kept for hasCode to search. For example gds A, number 7, gds B,
// end gives codes {A, B} and numbers {7}. Other arguments are stepped over.
Error toError(const FbException& e)
{
    IStatus* s = e.getStatus();
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, s);
    std::vector<long> codes;
    std::vector<long> numbers;
    int osError = 0;
    const intptr_t* v = s->getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t type = *v++;
        switch (type) {
        case isc_arg_gds:
            codes.push_back(static_cast<long>(*v++));
            break;
        case isc_arg_number:
            numbers.push_back(static_cast<long>(*v++));
            break;
        case isc_arg_unix:
            osError = static_cast<int>(*v++);
            break;
        case isc_arg_cstring:
            // A counted string takes two slots after its tag, length and pointer, where the other
            // tags take one. A wrong step would read a value as the next tag and could miss the
            // end mark.
            v += 2;
            break;
        default:
            ++v;
            break;
        }
    }
    return Error(fromCp1251(QByteArray(buf)), std::move(codes), std::move(numbers), osError);
}

// An error raised on this side may carry an engine code, so callers test it with hasCode as they
// would a server failure. Code 0 leaves the list empty.
Error ownError(const QString& text, long code = 0)
{
    std::vector<long> codes;
    if (code)
        codes.push_back(code);
    return Error(text, std::move(codes));
}

// Runs f and turns Firebird's exception into db::Error.
template <typename F> auto guarded(F&& f) -> decltype(f())
{
    // Only FbException is converted: a db::Error thrown inside f, such as a refusal by putParam,
    // passes unchanged. The exception owns a clone of the status, so it can be read after
    // unwinding has destroyed the Status inside f.
    try {
        return f();
    } catch (const FbException& e) {
        throw toError(e);
    }
}

// Text bound to a statement or making its text: a NUL would cut it for
// every reader of a C string.
void refuseNul(const QString& s)
{
    if (s.contains(QChar(0)))
        throw ownError(QStringLiteral("Недопустимый символ в тексте \"%1\": %2")
                           .arg(fieldtext::excerpt(s), fieldtext::characterNames(QString(QChar(0)))),
                       code::MalformedString);
}

QByteArray encodeText(const QString& s, unsigned charset)
{
    refuseNul(s);
    if (charset == CharsetUtf8 || charset == CharsetUnicodeFss)
        return fieldtext::composed(s).toUtf8();
    return toCp1251(s);
}

// The refusal of a text longer than its column, quoting the text's start.
Error tooLong(unsigned length, const QVariant& v)
{
    return ownError(
        QStringLiteral("Текст длиннее %1 символов: \"%2\"").arg(length).arg(fieldtext::excerpt(v.toString())),
        code::StringTruncation);
}

QString decodeText(QByteArrayView b, unsigned charset)
{
    if (charset == CharsetUtf8 || charset == CharsetUnicodeFss)
        return QString::fromUtf8(b);
    return fromCp1251(b);
}

// The engine keeps a date as days since 17.11.1858 (Julian day 2400001) and
// a time as 1/10000 s since midnight, as Timestamp does.
constexpr qint64 IscDateZero = 2400001;

// 1 January 2000 is Julian day 2451545 and is stored as 51544; dateOfIsc adds the constant back.
// Days before the zero day become negative numbers.
ISC_DATE iscDate(const QDate& d)
{
    return static_cast<ISC_DATE>(d.toJulianDay() - IscDateZero);
}

QDate dateOfIsc(ISC_DATE d)
{
    return QDate::fromJulianDay(d + IscDateZero);
}

// Where and how a message holds one value, read once a statement.
struct Field {
    unsigned type = 0; // without the nullable bit
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned subType = 0;
};

std::vector<Field> describe(ThrowStatusWrapper* st, IMessageMetadata* meta)
{
    std::vector<Field> fields(meta->getCount(st));
    for (unsigned i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        // The lowest bit of a type code only says that the value may be null. Clearing it turns
        // 449 into 448, SQL_VARYING, so the switches below need one case per type.
        f.type = meta->getType(st, i) & ~1u;
        f.offset = meta->getOffset(st, i);
        f.nullOffset = meta->getNullOffset(st, i);
        f.length = meta->getLength(st, i);
        f.scale = meta->getScale(st, i);
        f.charset = meta->getCharSet(st, i);
        f.subType = static_cast<unsigned>(meta->getSubType(st, i));
    }
    return fields;
}

// With nowait, a record locked by another transaction fails the statement at once instead of
// blocking it; Error::isLockConflict recognises that failure. Read committed with rec_version
// reads the last committed version of a record even while a newer uncommitted one exists.
const unsigned char kTpbWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
const unsigned char kTpbRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_nowait};
// Concurrency is the snapshot level: repeated reads see the data as of the transaction's start,
// while the two blocks above also see what others commit in between.
const unsigned char kTpbSnapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};

// Builds the parameter block for both connect and create. An empty password or role is left out,
// not sent as an empty string. The caller owns the builder and has to dispose of it.
IXpbBuilder* makeDpb(ThrowStatusWrapper* st, const ConnectParams& p)
{
    IXpbBuilder* dpb = util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(st, isc_dpb_user_name, toCp1251(p.user).constData());
    if (!p.password.isEmpty())
        dpb->insertString(st, isc_dpb_password, toCp1251(p.password).constData());
    dpb->insertString(st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
    if (!p.role.isEmpty())
        dpb->insertString(st, isc_dpb_sql_role_name, toCp1251(p.role).constData());
    dpb->insertInt(st, isc_dpb_sql_dialect, Dialect);
    return dpb;
}

// Callers pass the negated scale, so scale -2 gives 100. Zero or less gives 1, and the result fits
// qint64 up to n = 18.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

namespace
{

// The code page as tables, built once from the system's converter (opening
// a converter per text costs more than the fetch of the row).
struct Cp1251Tables {
    char16_t toUnicode[256];
    QHash<char16_t, char> fromUnicode;

    Cp1251Tables()
    {
        QStringDecoder dec("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const QString c = dec.decode(QByteArray(1, static_cast<char>(b)));
            toUnicode[b] = c.size() == 1 ? c.at(0).unicode() : char16_t(0xfffd);
            // The reverse table starts at 0x80 because ASCII is answered without a lookup. U+FFFD
            // is kept out, otherwise the replacement character would be encoded as some byte that
            // merely failed to decode.
            if (c.size() == 1 && b >= 0x80 && c.at(0).unicode() != 0xfffd)
                fromUnicode.insert(c.at(0).unicode(), static_cast<char>(b));
        }
    }
};

const Cp1251Tables& cp1251()
{
    static const Cp1251Tables tables;
    return tables;
}

} // namespace

namespace
{

// The bytes of s; false when a character has none.
bool encodeCp1251(const QString& s, QByteArray& out)
{
    const Cp1251Tables& t = cp1251();
    // One byte per UTF-16 unit, so the size is known beforehand. On a false return the array is
    // only partly written and must not be used.
    out.resize(s.size());
    char* o = out.data();
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
            continue;
        }
        const auto it = t.fromUnicode.constFind(u);
        if (it == t.fromUnicode.constEnd())
            return false;
        *o++ = *it;
    }
    return true;
}

} // namespace

// Encodes the text as it stands first and composes it only when that fails; the second attempt is
// made only if composing changed something. The final Error carries code::Transliteration, so it
// can be tested like one from the engine.
QByteArray toCp1251(const QString& text)
{
    QByteArray out;
    if (encodeCp1251(text, out))
        return out;
    // Text of the code page alone is composed already; other text may
    // become so when composed.
    const QString s = fieldtext::composed(text);
    if (s != text && encodeCp1251(s, out))
        return out;
    throw Error(QStringLiteral("Недопустимые символы в тексте \"%1\": %2")
                    .arg(fieldtext::excerpt(s), fieldtext::characterNames(fieldtext::outsideCp1251(s))),
                {code::Transliteration});
}

bool cp1251Holds(char16_t c)
{
    return c < 0x80 || cp1251().fromUnicode.contains(c);
}

// Doesn't fail on any byte: each gives exactly one character, U+FFFD where there is no mapping.
// The cast to unsigned char matters where char is signed, as byte 0xC0 would otherwise index the
// table at -64.
QString fromCp1251(QByteArrayView b)
{
    const Cp1251Tables& t = cp1251();
    QString out(b.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (char c : b)
        *o++ = QChar(t.toUnicode[static_cast<unsigned char>(c)]);
    return out;
}

// ---------------------------------------------------------------- Error

Error::Error(const QString& text, std::vector<long> codes, std::vector<long> numbers, int osError)
    : std::runtime_error(text.toStdString()), m_text(text), m_codes(std::move(codes)),
      m_numbers(std::move(numbers)), m_osError(osError)
{
}

bool Error::hasCode(long c) const
{
    for (long x : m_codes)
        if (x == c)
            return true;
    return false;
}

bool Error::isLockConflict() const
{
    return hasCode(code::LockConflict) || hasCode(code::Deadlock) || hasCode(code::UpdateConflict);
}

// True when the attachment itself is gone, so repeating a statement on it can't help. Only the
// codes are compared, not osError or the message.
bool Error::isConnectionLost() const
{
    static const long lost[] = {code::BadDbHandle,      code::Shutdown,     code::ConnLost,
                                code::NetworkError,     code::NetReadError, code::NetWriteError,
                                code::LostDbConnection, code::AttShutdown};
    for (long c : lost)
        if (hasCode(c))
            return true;
    return false;
}

// ---------------------------------------------------------------- Database

Database::Database() = default;

Database::~Database()
{
    disconnect();
}

// The old attachment is dropped first, so after a failed attach the object is disconnected and not
// still on the previous database. m_params changes only on success.
void Database::connect(const ConnectParams& params)
{
    disconnect();
    guarded([&] {
        Status st;
        // The builder has to live until attachDatabase returns, because the engine reads the
        // buffer it owns.
        IXpbBuilder* dpb = makeDpb(&st, params);
        const QByteArray path = toCp1251(params.database);
        try {
            clearStaleErrno();
            m_att = master()->getDispatcher()->attachDatabase(&st, path.constData(),
                                                              dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
    });
    m_params = params;
}

// The destructor calls this, so engine errors are not reported. The member is cleared before
// detaching: whatever the engine answers, the object counts as disconnected. A successful detach
// frees the interface itself; after an error the reference is still held and release gives it up.
void Database::disconnect()
{
    if (!m_att)
        return;
    IAttachment* att = m_att;
    m_att = nullptr;
    CheckStatusWrapper st(master()->getStatus());
    clearStaleErrno();
    att->detach(&st);
    if (st.getState() & IStatus::STATE_ERRORS)
        att->release();
    st.dispose();
}

bool Database::connected() const
{
    return m_att != nullptr;
}

// Works on a local attachment and leaves m_att alone: the new database is detached at once and
// needs a separate connect. params.charset serves twice, as the connection's set in makeDpb and as
// the default set of the database.
void Database::create(const ConnectParams& params, int pageSize)
{
    guarded([&] {
        Status st;
        IXpbBuilder* dpb = makeDpb(&st, params);
        IAttachment* att = nullptr;
        try {
            dpb->insertInt(&st, isc_dpb_page_size, pageSize);
            dpb->insertString(&st, isc_dpb_set_db_charset, params.charset.toLatin1().constData());
            const QByteArray path = toCp1251(params.database);
            clearStaleErrno();
            att = master()->getDispatcher()->createDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                                            dpb->getBuffer(&st));
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
        try {
            clearStaleErrno();
            att->detach(&st);
        } catch (...) {
            att->release();
            throw;
        }
    });
}

// Runs one statement in a transaction of its own. The inner block frees the statement before the
// commit, and if something throws, the transaction's destructor rolls back.
void Database::execute(const QString& sql, const QVariantList& params)
{
    Transaction tr(*this);
    {
        Query q(tr, sql);
        q.exec(params);
    }
    tr.commit();
}

// Step 0 reads the current value without moving the generator. An object name can't be a statement
// parameter and has to be formatted into the SQL, hence the check by identifier.
qint64 Database::genId(const QString& generator, qint64 step)
{
    Transaction tr(*this);
    Query q(tr,
            QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(identifier(generator)).arg(step));
    const qint64 v = q.scalar().toLongLong();
    q.close();
    tr.commit();
    return v;
}

// With the generator at 5 and atLeast 9, the step is 4 and 9 comes back; at 12 nothing is moved
// and the result is 12.
qint64 Database::raiseGenerator(const QString& generator, qint64 atLeast)
{
    const qint64 now = genId(generator, 0);
    return now < atLeast ? genId(generator, atLeast - now) : now;
}

// The system tables keep unquoted names in upper case, so the argument is raised before comparing.
// scalar gives null when no row matches, while a matching row gives 1. The read only transaction
// isn't committed; its destructor ends it.
bool Database::relationExists(const QString& relation)
{
    Transaction tr(*this, Transaction::ReadOnly);
    Query q(tr, QStringLiteral("select 1 from rdb$relations where rdb$relation_name = ?"));
    return !q.scalar({relation.toUpper()}).isNull();
}

bool Database::fieldExists(const QString& relation, const QString& field)
{
    Transaction tr(*this, Transaction::ReadOnly);
    Query q(tr, QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name = ? "
                               "and rdb$field_name = ?"));
    return !q.scalar({relation.toUpper(), field.toUpper()}).isNull();
}

bool Database::readOnly()
{
    return scalar(*this, QStringLiteral("select MON$READ_ONLY from MON$DATABASE")).toInt() == 1;
}

bool Database::generatorExists(const QString& generator)
{
    Transaction tr(*this, Transaction::ReadOnly);
    Query q(tr, QStringLiteral("select 1 from rdb$generators where rdb$generator_name = ?"));
    return !q.scalar({generator.toUpper()}).isNull();
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, Mode mode) : m_db(db), m_mode(mode) {}

// Work not committed by now is undone. The status is checked by hand because a destructor must not
// throw. A successful rollback frees the interface, so release is for the failing case only.
Transaction::~Transaction()
{
    if (m_tra) {
        CheckStatusWrapper st(master()->getStatus());
        m_tra->rollback(&st);
        if (st.getState() & IStatus::STATE_ERRORS)
            m_tra->release();
        st.dispose();
    }
}

void Transaction::start()
{
    // Starting twice would overwrite m_tra and lose the transaction that is still running.
    if (m_tra)
        throw ownError(QStringLiteral("Транзакция уже запущена"));
    if (!m_db.attachment())
        throw ownError(QStringLiteral("Нет соединения с БД"));
    guarded([&] {
        Status st;
        if (m_mode == ReadOnly)
            m_tra = m_db.attachment()->startTransaction(&st, sizeof kTpbRead, kTpbRead);
        else if (m_mode == ReadOnlySnapshot)
            m_tra = m_db.attachment()->startTransaction(&st, sizeof kTpbSnapshot, kTpbSnapshot);
        else
            m_tra = m_db.attachment()->startTransaction(&st, sizeof kTpbWrite, kTpbWrite);
    });
}

// Does nothing without a running transaction. m_tra is cleared only after success: when the commit
// throws, the handle is still there for rollback or the destructor.
void Transaction::commit()
{
    if (!m_tra)
        return;
    guarded([&] {
        Status st;
        m_tra->commit(&st);
    });
    m_tra = nullptr;
}

void Transaction::commitRetaining()
{
    if (!m_tra)
        return;
    guarded([&] {
        Status st;
        m_tra->commitRetaining(&st);
    });
}

// Unlike in commit, the member is cleared first, so the object holds no transaction even when the
// rollback throws; the interface is then released here.
void Transaction::rollback()
{
    if (!m_tra)
        return;
    ITransaction* t = m_tra;
    m_tra = nullptr;
    guarded([&] {
        Status st;
        try {
            t->rollback(&st);
        } catch (...) {
            t->release();
            throw;
        }
    });
}

// ---------------------------------------------------------------- Query

struct Query::Impl {
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IResultSet* rs = nullptr;
    unsigned type = 0;
    // Sized by prepare and reused from run to run. exec rewrites each parameter's null flag, so
    // value bytes left from an earlier run may remain behind a null but are not read.
    std::vector<unsigned char> inBuf;
    std::vector<unsigned char> outBuf;
    std::vector<Field> inFields;
    std::vector<Field> outFields;
    std::vector<QVariant> params;
    // A parameter bound to a fetched row's column (rows set), else to params.
    struct FetchedParam {
        std::shared_ptr<const FetchedRows::Data> rows;
        qsizetype row = 0;
        int column = 0;
    };
    // May be shorter than params. An entry whose rows pointer is empty means that the value in
    // params counts.
    std::vector<FetchedParam> fetched;
    std::vector<QString> names;
    std::vector<QVariant> row;
    bool singletonPending = false; // execute procedure / returning: one row to hand out
    bool rawBlobs = false;
    bool exactTimes = false;
    int affected = 0;
    bool affectedPending = false; // affected not asked of the engine yet

    // The rows the last insert, update or delete touched, asked of the
    // engine when wanted or before the statement goes (one engine call less
    // a run of a statement that is run many times).
    void readAffected()
    {
        // The engine's count describes the last run, so it has to be asked for before the
        // statement runs again or is freed. If the call fails, affected keeps the 0 that exec gave
        // it.
        if (!affectedPending || !stmt)
            return;
        affectedPending = false;
        CheckStatusWrapper st(master()->getStatus());
        const ISC_UINT64 n = stmt->getAffectedRecords(&st);
        if (!(st.getState() & IStatus::STATE_ERRORS))
            affected = static_cast<int>(n);
        st.dispose();
    }

    void closeCursor()
    {
        if (!rs)
            return;
        CheckStatusWrapper st(master()->getStatus());
        rs->close(&st);
        if (st.getState() & IStatus::STATE_ERRORS)
            rs->release();
        st.dispose();
        rs = nullptr;
    }
    // The order matters: the cursor and the affected count both need the statement, so it goes
    // last. Bound parameters, the two reading flags and the count survive, and rowsAffected still
    // answers afterwards.
    void freeAll()
    {
        closeCursor();
        readAffected();
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        inMeta = outMeta = nullptr;
        inFields.clear();
        outFields.clear();
        if (stmt) {
            CheckStatusWrapper st(master()->getStatus());
            stmt->free(&st);
            if (st.getState() & IStatus::STATE_ERRORS)
                stmt->release();
            st.dispose();
        }
        stmt = nullptr;
        names.clear();
        row.clear();
        singletonPending = false;
    }
};

// Stores only the text and a reference to the transaction, which must stay alive while the query
// is used. The engine first sees the SQL when exec, paramCount or a question about columns calls
// prepare.
Query::Query(Transaction& tr, const QString& sql) : m_tr(tr), m_sql(sql), d(std::make_unique<Impl>()) {}

Query::~Query()
{
    d->freeAll();
}

void Query::setSql(const QString& sql)
{
    d->freeAll();
    d->params.clear();
    d->fetched.clear();
    m_sql = sql;
}

void Query::prepare()
{
    // An existing statement is kept, so a text that is run many times is prepared once. setSql
    // frees it to force a new one.
    if (d->stmt)
        return;
    m_tr.ensureStarted();
    refuseNul(m_sql);
    const QByteArray text = toCp1251(m_sql);
    guarded([&] {
        Status st;
        d->stmt = m_tr.database().attachment()->prepare(&st, m_tr.handle(), text.size(), text.constData(),
                                                        Dialect, IStatement::PREPARE_PREFETCH_METADATA);
        d->type = d->stmt->getType(&st);
        d->inMeta = d->stmt->getInputMetadata(&st);
        d->outMeta = d->stmt->getOutputMetadata(&st);
        d->inBuf.assign(d->inMeta->getMessageLength(&st), 0);
        d->outBuf.assign(d->outMeta->getMessageLength(&st), 0);
        d->inFields = describe(&st, d->inMeta);
        d->outFields = describe(&st, d->outMeta);
        const unsigned n = d->outMeta->getCount(&st);
        d->names.clear();
        for (unsigned i = 0; i < n; ++i)
            d->names.push_back(fromCp1251(QByteArray(d->outMeta->getAlias(&st, i))));
        // Values may be bound before the statement is prepared, so the list only grows: with three
        // bound and five markers in the SQL, two null values are added.
        if (d->params.size() < d->inMeta->getCount(&st))
            d->params.resize(d->inMeta->getCount(&st));
    });
}

int Query::paramCount()
{
    prepare();
    return guarded([&] {
        Status st;
        return static_cast<int>(d->inMeta->getCount(&st));
    });
}

// Skipped positions are filled with null values. A plain value also ends a row binding at the same
// index; without the reset, exec would go on using the fetched row.
void Query::bind(int index, const QVariant& value)
{
    if (index < 0)
        throw ownError(QStringLiteral("Неверный номер параметра %1").arg(index));
    if (static_cast<size_t>(index) >= d->params.size())
        d->params.resize(index + 1);
    d->params[index] = value;
    if (static_cast<size_t>(index) < d->fetched.size())
        d->fetched[index].rows.reset();
}

// Binds the columns of row i to consecutive parameters: first = 2 with three columns covers 2, 3
// and 4. Each entry shares ownership of the rows, so the caller's FetchedRows may be destroyed
// before exec. Values are moved only at exec, by copyParam.
void Query::bind(int first, const FetchedRows& rows, qsizetype i)
{
    if (first < 0 || !rows.d || i < 0 || i >= rows.size())
        throw ownError(QStringLiteral("Неверная привязка строки %1 к параметру %2").arg(i).arg(first));
    const size_t end = static_cast<size_t>(first) + static_cast<size_t>(rows.columnCount());
    if (end > d->params.size())
        d->params.resize(end);
    if (end > d->fetched.size())
        d->fetched.resize(end);
    for (int c = 0; c < rows.columnCount(); ++c) {
        Impl::FetchedParam& f = d->fetched[static_cast<size_t>(first + c)];
        f.rows = rows.d;
        f.row = i;
        f.column = c;
    }
}

namespace
{

// Writes one value into the input message at the place field f says.
void putParam(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const Field& f, unsigned char* buf,
              const QVariant& v)
{
    const unsigned type = f.type;
    const unsigned off = f.offset;
    const unsigned nullOff = f.nullOffset;
    const unsigned len = f.length;
    const int scale = f.scale;
    const unsigned charset = f.charset;
    auto* nullInd = reinterpret_cast<short*>(buf + nullOff);
    unsigned char* p = buf + off;
    const bool isText = v.typeId() == QMetaType::QString;
    // Empty text means null for a number, date, time or boolean column, which has no empty value
    // of its own. For CHAR, VARCHAR and BLOB it stays an empty text.
    if (v.isNull() || !v.isValid() ||
        (isText && v.toString().isEmpty() && type != SQL_TEXT && type != SQL_VARYING && type != SQL_BLOB)) {
        *nullInd = -1;
        return;
    }
    *nullInd = 0;
    // A QByteArray goes in unchanged, whatever the column's set. A Timestamp becomes a QDateTime
    // through the converter registered further down; without it toDateTime would give an invalid
    // value here.
    auto textBytes = [&]() -> QByteArray {
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray();
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == qMetaTypeId<Timestamp>())
            return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toLatin1();
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? "1" : "0";
        return encodeText(v.toString(), charset);
    };
    auto numberOf = [&](bool& ok) -> double {
        if (v.typeId() == QMetaType::Bool) {
            ok = true;
            return v.toBool() ? 1 : 0;
        }
        if (isText)
            return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return v.toDouble(&ok);
    };
    // Gives the integer that the column stores, the value times ten to the power of -scale: text
    // "12,34" for scale -2 is read as 12.34 and becomes 1234. Rounding absorbs products that land
    // just beside the whole number. Integers with scale 0 take the first branch, because a double
    // is exact only up to 2^53.
    auto integerOf = [&]() -> qint64 {
        bool ok = false;
        if (scale == 0 && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                           v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Short ||
                           v.typeId() == QMetaType::ULongLong))
            return v.toLongLong();
        const double d = numberOf(ok);
        if (!ok)
            throw ownError(QStringLiteral("Значение \"%1\" не является числом").arg(v.toString()));
        return static_cast<qint64>(std::llround(d * static_cast<double>(pow10(-scale))));
    };
    // The value's wall-clock fields: a QDateTime gives its own date and time,
    // unconverted, whatever its zone.
    auto timestampOf = [&]() -> Timestamp {
        Timestamp ts;
        if (v.typeId() == qMetaTypeId<Timestamp>())
            ts = v.value<Timestamp>();
        else if (v.typeId() == QMetaType::QDateTime)
            ts = Timestamp::fromDateTime(v.toDateTime());
        else if (v.typeId() == QMetaType::QDate)
            ts.date = v.toDate();
        else if (v.typeId() == QMetaType::QTime) {
            // A bare time needs some date to count as valid. The date shows only in a TIMESTAMP or
            // DATE column; a TIME column takes the ticks alone.
            ts.date = QDate(1899, 12, 30);
            ts.ticks = Timestamp::ticksOf(v.toTime());
        } else if (isText) {
            const QString s = v.toString().trimmed();
            // Tried in this order until one gives a valid moment. When none does, ts stays invalid
            // and the check after the branches refuses the text.
            for (const char* f : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy",
                                  "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
                ts = Timestamp::fromDateTime(wallTimeFromString(s, QString::fromLatin1(f)));
                if (ts.isValid())
                    break;
            }
        }
        // Ticks in a Timestamp bound by the caller are checked only here; a full day or more is no
        // time of day and would be stored as it is.
        if (!ts.isValid() || ts.ticks >= Timestamp::TicksPerDay)
            throw ownError(QStringLiteral("Значение \"%1\" не является датой").arg(v.toString()));
        return ts;
    };

    switch (type) {
    case SQL_TEXT: {
        QByteArray b = textBytes();
        if (static_cast<unsigned>(b.size()) > len)
            throw tooLong(len, v);
        // CHAR has a fixed width, so blanks fill the rest: "AB" in a column of five bytes becomes
        // AB and three blanks, which getColumn removes when it reads text.
        std::memset(p, ' ', len);
        std::memcpy(p, b.constData(), b.size());
        break;
    }
    case SQL_VARYING: {
        QByteArray b = textBytes();
        if (static_cast<unsigned>(b.size()) > len)
            throw tooLong(len, v);
        // A VARCHAR is a two byte length followed by the bytes, without padding or terminator.
        // f.length counts only the bytes after the prefix, as the check above assumes.
        const unsigned short n = static_cast<unsigned short>(b.size());
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, b.constData(), b.size());
        break;
    }
    case SQL_SHORT: {
        const qint64 x = integerOf();
        // Checked before narrowing, because the cast would wrap: 40000 would be stored as -25536.
        if (x < -32768 || x > 32767)
            throw ownError(QStringLiteral("Число %1 вне допустимого диапазона").arg(x), code::ArithExcept);
        const short s = static_cast<short>(x);
        std::memcpy(p, &s, sizeof s);
        break;
    }
    case SQL_LONG: {
        const qint64 x = integerOf();
        if (x < INT32_MIN || x > INT32_MAX)
            throw ownError(QStringLiteral("Число %1 вне допустимого диапазона").arg(x), code::ArithExcept);
        const qint32 s = static_cast<qint32>(x);
        std::memcpy(p, &s, sizeof s);
        break;
    }
    case SQL_INT64: {
        const qint64 x = integerOf();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_FLOAT: {
        bool ok = false;
        const float f = static_cast<float>(numberOf(ok));
        if (!ok)
            throw ownError(QStringLiteral("Значение \"%1\" не является числом").arg(v.toString()));
        std::memcpy(p, &f, sizeof f);
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        bool ok = false;
        const double f = numberOf(ok);
        if (!ok)
            throw ownError(QStringLiteral("Значение \"%1\" не является числом").arg(v.toString()));
        std::memcpy(p, &f, sizeof f);
        break;
    }
    case SQL_TIMESTAMP: {
        const Timestamp at = timestampOf();
        ISC_TIMESTAMP ts;
        ts.timestamp_date = iscDate(at.date);
        ts.timestamp_time = at.ticks;
        std::memcpy(p, &ts, sizeof ts);
        break;
    }
    case SQL_TYPE_DATE: {
        const ISC_DATE d = iscDate(timestampOf().date);
        std::memcpy(p, &d, sizeof d);
        break;
    }
    case SQL_TYPE_TIME: {
        const ISC_TIME t = timestampOf().ticks;
        std::memcpy(p, &t, sizeof t);
        break;
    }
    case SQL_BOOLEAN: {
        // Text is true only when it is exactly "1". Empty text has already become null above.
        const FB_BOOLEAN b = isText ? (v.toString() == QLatin1String("1")) : v.toBool();
        std::memcpy(p, &b, sizeof b);
        break;
    }
    case SQL_BLOB: {
        const unsigned sub = f.subType;
        QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                           : sub == 1                          ? encodeText(v.toString(), charset)
                                                               : v.toString().toLatin1();
        ISC_QUAD id;
        IBlob* blob = att->createBlob(st, tra, &id, 0, nullptr);
        try {
            const char* data = bytes.constData();
            qsizetype left = bytes.size();
            while (left > 0) {
                // A segment's length has to fit 16 bits, so the data is cut into pieces: 70000
                // bytes go as 32768, 32768 and 4464. The message itself receives only the blob's
                // id.
                const unsigned chunk = static_cast<unsigned>(std::min<qsizetype>(left, 32768));
                blob->putSegment(st, chunk, data);
                data += chunk;
                left -= chunk;
            }
            blob->close(st);
        } catch (...) {
            // A successful close frees the interface, so release belongs to the failing path
            // alone.
            blob->release();
            throw;
        }
        std::memcpy(p, &id, sizeof id);
        break;
    }
    default:
        throw ownError(QStringLiteral("Неподдерживаемый тип параметра %1").arg(type));
    }
}

// Reads one column of an output message, the reverse of putParam. st, att and tra are used only
// for a BLOB, so they may be null for other types. rawBlobs leaves text blobs undecoded;
// exactTimes gives a Timestamp, since a QDateTime would lose the last digit of the fraction.
QVariant getColumn(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const Field& f,
                   const unsigned char* buf, bool rawBlobs = false, bool exactTimes = false)
{
    if (*reinterpret_cast<const short*>(buf + f.nullOffset))
        return {};
    const unsigned type = f.type;
    const unsigned char* p = buf + f.offset;
    const unsigned len = f.length;
    const int scale = f.scale;
    const unsigned charset = f.charset;
    // 1234 with scale -2 reads as the double 12.34, while scale 0 keeps the integer.
    auto scaled = [&](qint64 x) -> QVariant {
        if (scale == 0)
            return x;
        return static_cast<double>(x) / static_cast<double>(pow10(-scale));
    };
    switch (type) {
    case SQL_TEXT: {
        const char* text = reinterpret_cast<const char*>(p);
        if (charset == CharsetOctets)
            return QByteArray(text, len);
        // The padding can't be told from blanks the writer put at the end, so both are cut. OCTETS
        // columns have returned above at their full length.
        qsizetype n = len;
        while (n > 0 && text[n - 1] == ' ')
            --n;
        return decodeText(QByteArrayView(text, n), charset);
    }
    case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, p, sizeof n);
        const char* text = reinterpret_cast<const char*>(p + sizeof n);
        if (charset == CharsetOctets)
            return QByteArray(text, n);
        return decodeText(QByteArrayView(text, n), charset);
    }
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, p, sizeof x);
        return scale == 0 ? QVariant(static_cast<int>(x)) : scaled(x);
    }
    case SQL_LONG: {
        qint32 x;
        std::memcpy(&x, p, sizeof x);
        return scale == 0 ? QVariant(static_cast<int>(x)) : scaled(x);
    }
    case SQL_INT64: {
        qint64 x;
        std::memcpy(&x, p, sizeof x);
        return scaled(x);
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return static_cast<double>(f);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double f;
        std::memcpy(&f, p, sizeof f);
        return f;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        const Timestamp at{dateOfIsc(ts.timestamp_date), ts.timestamp_time};
        return exactTimes ? QVariant::fromValue(at) : QVariant(at.toDateTime());
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return dateOfIsc(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return Timestamp::timeOf(t);
    }
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        IBlob* blob = att->openBlob(st, tra, &id, 0, nullptr);
        QByteArray bytes;
        try {
            char chunk[32768];
            for (;;) {
                unsigned got = 0;
                const int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
                // A segment longer than the chunk arrives over several calls, each with its own
                // count, and the loop goes on; only the end of the blob stops it.
                if (rc == IStatus::RESULT_NO_DATA)
                    break;
                bytes.append(chunk, got);
            }
            blob->close(st);
        } catch (...) {
            blob->release();
            throw;
        }
        if (!rawBlobs && f.subType == 1 && charset != CharsetOctets)
            return decodeText(bytes, charset);
        return bytes;
    }
    default:
        throw ownError(QStringLiteral("Неподдерживаемый тип столбца %1").arg(type));
    }
}

// Moves one value of a fetched row into the input message: the bytes as
// they are when both sides have the same type, else through QVariant.
void copyParam(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const Field& from,
               const unsigned char* row, const Field& to, unsigned char* buf)
{
    // When these agree, both messages hold the value in the same form and only the offsets can
    // differ. Otherwise it is read and written again, with exact times so that the ticks survive.
    // getColumn gets no attachment because fetchRows lets no BLOB in.
    if (from.type != to.type || from.length != to.length || from.scale != to.scale ||
        from.charset != to.charset) {
        putParam(st, att, tra, to, buf, getColumn(st, nullptr, nullptr, from, row, false, true));
        return;
    }
    std::memcpy(buf + to.nullOffset, row + from.nullOffset, sizeof(short));
    short null;
    std::memcpy(&null, row + from.nullOffset, sizeof null);
    if (null)
        return;
    // For a VARCHAR only the used part is copied: a length of 5 means 7 bytes, prefix included.
    unsigned size = to.length;
    if (to.type == SQL_VARYING) {
        unsigned short n;
        std::memcpy(&n, row + from.offset, sizeof n);
        size = sizeof n + n;
    }
    std::memcpy(buf + to.offset, row + from.offset, size);
}

} // namespace

// Filled by fetchRows and unchanged afterwards; copies of a FetchedRows and parameters bound to
// its rows share it. Rows are found by index and not by stored pointers, because the bytes move
// while the buffer grows.
struct FetchedRows::Data {
    std::vector<Field> fields;
    size_t stride = 0; // bytes a row takes, the message rounded up to 8
    qsizetype count = 0;
    std::vector<unsigned char> bytes;
    const unsigned char* row(qsizetype i) const { return bytes.data() + static_cast<size_t>(i) * stride; }
};

FetchedRows::FetchedRows() = default;
FetchedRows::~FetchedRows() = default;
FetchedRows::FetchedRows(const FetchedRows&) = default;
FetchedRows& FetchedRows::operator=(const FetchedRows&) = default;
FetchedRows::FetchedRows(FetchedRows&&) noexcept = default;
FetchedRows& FetchedRows::operator=(FetchedRows&&) noexcept = default;

qsizetype FetchedRows::size() const
{
    return d ? d->count : 0;
}

int FetchedRows::columnCount() const
{
    return d ? static_cast<int>(d->fields.size()) : 0;
}

QVariant FetchedRows::value(qsizetype row, int column) const
{
    if (row < 0 || row >= size() || column < 0 || column >= columnCount())
        return {};
    // No BLOB among the columns: nothing is asked of the engine.
    return getColumn(nullptr, nullptr, nullptr, d->fields[static_cast<size_t>(column)], d->row(row), false,
                     true);
}

// Takes what is left of the result: a row already handed out by next isn't included. Afterwards
// the cursor is closed and the current row cleared, so next returns false until another exec.
FetchedRows Query::fetchRows()
{
    auto data = std::make_shared<FetchedRows::Data>();
    data->fields = d->outFields;
    // A BLOB column holds only an id that the engine has to resolve within a transaction, while
    // the kept rows must be readable without either.
    for (const Field& f : data->fields)
        if (f.type == SQL_BLOB)
            throw ownError(QStringLiteral("Столбец BLOB не читается строками целиком"));
    const size_t length = d->outBuf.size();
    // 13 bytes become 16. Each row then starts at a multiple of 8, so its fields keep the
    // alignment that their offsets were laid out for.
    data->stride = (length + 7) / 8 * 8;
    // Appends room for one row and returns its start. The pointer holds only until the next call,
    // which may move the buffer.
    const auto take = [&] {
        data->bytes.resize(data->bytes.size() + data->stride);
        return data->bytes.data() + data->bytes.size() - data->stride;
    };
    if (d->singletonPending) {
        d->singletonPending = false;
        std::memcpy(take(), d->outBuf.data(), length);
        ++data->count;
    }
    if (d->rs) {
        guarded([&] {
            Status st;
            for (;;) {
                // Reserves 64 rows at first and doubles after that, to keep reallocation rare: a
                // stride of 16 gives 1024, 2048, then 4096 bytes.
                if (data->bytes.capacity() < data->bytes.size() + data->stride)
                    data->bytes.reserve(std::max<size_t>(data->bytes.size() * 2, data->stride * 64));
                unsigned char* at = take();
                // Rows are fetched straight into their place, so the room taken for the call that
                // found no row has to be given back.
                if (d->rs->fetchNext(&st, at) != IStatus::RESULT_OK) {
                    data->bytes.resize(data->bytes.size() - data->stride);
                    break;
                }
                ++data->count;
            }
        });
        d->closeCursor();
    }
    d->row.clear();
    FetchedRows rows;
    rows.d = std::move(data);
    return rows;
}

void Query::exec(const QVariantList& params)
{
    // Positions past the end of the list keep what an earlier bind gave them.
    for (int i = 0; i < params.size(); ++i)
        bind(i, params[i]);
    exec();
}

void Query::exec()
{
    // The cursor of the previous run must be closed before the statement runs again, and a row
    // left over from that run must not be handed out as part of this one.
    d->closeCursor();
    d->singletonPending = false;
    d->row.clear();
    // Needed although prepare does the same: prepare returns early for an existing statement,
    // while the transaction may have ended since the last run.
    m_tr.ensureStarted();
    prepare();
    guarded([&] {
        Status st;
        IAttachment* att = m_tr.database().attachment();
        const size_t n = d->inFields.size();
        for (size_t i = 0; i < n; ++i) {
            // A fetched row takes precedence over params, and a position with neither is sent as
            // null.
            if (i < d->fetched.size() && d->fetched[i].rows) {
                const Impl::FetchedParam& f = d->fetched[i];
                copyParam(&st, att, m_tr.handle(), f.rows->fields[static_cast<size_t>(f.column)],
                          f.rows->row(f.row), d->inFields[i], d->inBuf.data());
                continue;
            }
            putParam(&st, att, m_tr.handle(), d->inFields[i], d->inBuf.data(),
                     i < d->params.size() ? d->params[i] : QVariant());
        }
        // Only a select opens a cursor. Other statements finish inside execute and leave their
        // single output row, if they have one, in outBuf; singletonPending makes next or fetchRows
        // hand it out once.
        if (d->type == isc_info_sql_stmt_select || d->type == isc_info_sql_stmt_select_for_upd) {
            d->rs = d->stmt->openCursor(&st, m_tr.handle(), d->inMeta, d->inBuf.data(), d->outMeta, 0);
            d->affected = 0;
            d->affectedPending = false;
        } else {
            const bool hasOut = !d->outFields.empty();
            // COMMIT, ROLLBACK and SET TRANSACTION run as text hand back another transaction (or none).
            ITransaction* after =
                d->stmt->execute(&st, m_tr.handle(), d->inMeta, d->inBuf.data(),
                                 hasOut ? d->outMeta : nullptr, hasOut ? d->outBuf.data() : nullptr);
            // The transaction object has to follow, since the handle it held has ended. With a
            // null handle its commit, rollback and destructor do nothing.
            if (after != m_tr.m_tra)
                m_tr.m_tra = after;
            d->affected = 0;
            d->affectedPending = true;
            if (hasOut) {
                d->singletonPending = true;
            }
        }
    });
}

// At the end of the rows the cursor is closed, so further calls return false without asking the
// engine.
bool Query::next()
{
    if (d->singletonPending) {
        d->singletonPending = false;
        readRow();
        return true;
    }
    if (!d->rs)
        return false;
    const bool got = guarded([&] {
        Status st;
        return d->rs->fetchNext(&st, d->outBuf.data()) == IStatus::RESULT_OK;
    });
    if (!got) {
        d->closeCursor();
        d->row.clear();
        return false;
    }
    readRow();
    return true;
}

// Converts the whole message at once, so value needs no engine call later, but each non-null BLOB
// column is read in full for each row.
void Query::readRow()
{
    guarded([&] {
        Status st;
        const size_t n = d->outFields.size();
        d->row.assign(n, QVariant());
        for (size_t i = 0; i < n; ++i)
            d->row[i] = getColumn(&st, m_tr.database().attachment(), m_tr.handle(), d->outFields[i],
                                  d->outBuf.data(), d->rawBlobs, d->exactTimes);
    });
}

void Query::close()
{
    d->closeCursor();
    d->singletonPending = false;
    d->row.clear();
}

int Query::columnCount()
{
    prepare();
    return static_cast<int>(d->names.size());
}

QString Query::columnName(int i)
{
    prepare();
    return (i >= 0 && static_cast<size_t>(i) < d->names.size()) ? d->names[i] : QString();
}

int Query::columnIndex(const QString& name)
{
    prepare();
    for (size_t i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QVariant Query::value(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= d->row.size())
        return {};
    return d->row[i];
}

// Being const, it can't prepare: before the first prepare there are no names and the call throws.
// A known name without a current row gives null. With duplicate names the first column counts.
QVariant Query::value(const QString& name) const
{
    for (size_t i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return value(static_cast<int>(i));
    throw ownError(QStringLiteral("Нет поля %1").arg(name));
}

bool Query::isNull(int i) const
{
    return value(i).isNull();
}

int Query::rowsAffected()
{
    d->readAffected();
    return d->affected;
}

// A missing row and a null value look the same to the caller. Rows after the first are dropped
// when the cursor is closed.
QVariant Query::scalar(const QVariantList& params)
{
    exec(params);
    QVariant v;
    if (next())
        v = value(0);
    close();
    return v;
}

void Query::setRawBlobs(bool raw)
{
    d->rawBlobs = raw;
}

void Query::setExactTimestamps(bool exact)
{
    d->exactTimes = exact;
}

// ---------------------------------------------------------------- Timestamp

QTime Timestamp::timeOf(quint32 ticks)
{
    // A millisecond is 10 ticks and the rest is cut: 123456789 ticks give 12345678 ms, which is
    // 03:25:45.678, and the final 9 is lost.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ticks / (TicksPerSecond / 1000)));
}

quint32 Timestamp::ticksOf(const QTime& time)
{
    return static_cast<quint32>(time.msecsSinceStartOfDay()) * (TicksPerSecond / 1000);
}

QDateTime Timestamp::toDateTime() const
{
    return date.isValid() ? wallTime(date, timeOf(ticks)) : QDateTime();
}

Timestamp Timestamp::fromDateTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    return {moment.date(), ticksOf(moment.time())};
}

QString Timestamp::toString() const
{
    // Taken from the ticks because the QDateTime holds only milliseconds: 123456789 % 10000 gives
    // 6789, so the text ends in 03:25:45.6789. The fixed width keeps leading zeros, 5 ticks
    // becoming 0005.
    const QString fraction = QStringLiteral("%1").arg(ticks % TicksPerSecond, 4, 10, QLatin1Char('0'));
    return toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.")) + fraction;
}

namespace
{
// An exact timestamp still reads as QDateTime, QDate and text where a
// QVariant is converted.
const bool timestampConverters = [] {
    // Runs during static initialisation; the constant exists only so that there is an initialiser
    // to run.
    QMetaType::registerConverter<Timestamp, QDateTime>(&Timestamp::toDateTime);
    QMetaType::registerConverter<Timestamp, QDate>([](const Timestamp& t) { return t.date; });
    QMetaType::registerConverter<Timestamp, QString>(&Timestamp::toString);
    return true;
}();
} // namespace

QVariant scalar(Transaction& tr, const QString& sql, const QVariantList& params)
{
    Query q(tr, sql);
    return q.scalar(params);
}

QVariant scalar(Database& database, const QString& sql, const QVariantList& params)
{
    Transaction tr(database, Transaction::ReadOnly);
    // The inner call's Query is destroyed when it returns, so the statement is gone before the
    // commit.
    const QVariant v = scalar(tr, sql, params);
    tr.commit();
    return v;
}

// Lets a name be formatted into SQL without quotes: a Latin letter, then letters, digits, _ or $,
// at most 31 characters. Blanks, quotes and semicolons therefore throw. The name comes back
// unchanged, case included.
QString identifier(const QString& name)
{
    auto letter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    };
    bool ok = !name.isEmpty() && name.size() <= 31 && letter(name.front());
    for (qsizetype i = 1; ok && i < name.size(); ++i) {
        const QChar c = name.at(i);
        ok = letter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
             c == QLatin1Char('$');
    }
    if (!ok)
        throw ownError(QStringLiteral("Недопустимое имя объекта БД: \"%1\"").arg(name));
    return name;
}

// Holds the whole result in memory. columnCount costs no engine call inside the loop, as the
// statement is prepared by then.
QList<QVariantList> selectAll(Transaction& tr, const QString& sql, const QVariantList& params)
{
    Query q(tr, sql);
    q.exec(params);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.columnCount(); ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

} // namespace db
