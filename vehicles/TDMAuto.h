#pragma once
// The vehicle and goods data module; created last at start-up. The card
// windows read through it the vehicles bound to a card and the vehicle passes
// still open on it.

#include <QList>
#include <QString>

class TMainDM;

namespace db
{
class Transaction;
}

// Vehicles of AUTO_BOOK bound to card pCli.
inline const char* const QFAutoByCli = "select CODE, NUM, COD_MOD from AUTO_BOOK where CLI_N=?";
// Vehicle passes of CARDLOG_AUTO still out on card pCli.
inline const char* const QFLogCli =
    "select CODE, COMM, NUMBER_, NUM as GN, MARK from CARDLOG_AUTO where CLI_N=? and DT_RETURN is null";

class TDMAuto
{
public:
    struct Vehicle {
        int code = 0;
        QString num;
        int codMod = 0;
    };
    struct OpenPass {
        int code = 0;
        QString comm;
        QString number;
        QString gn; // plate number
        QString mark;
    };

    explicit TDMAuto(TMainDM& mainDM);
    TMainDM& mainDM() { return m_mainDM; }

    // QFAutoByCli: the vehicles bound to card cli, in the caller's
    // transaction; the one-argument form in a read-only one of its own.
    static QList<Vehicle> autoByCli(db::Transaction& tr, int cli);
    QList<Vehicle> autoByCli(int cli);
    // QFLogCli: the vehicle passes still out on card cli, likewise.
    static QList<OpenPass> logCli(db::Transaction& tr, int cli);
    QList<OpenPass> logCli(int cli);

private:
    TMainDM& m_mainDM;
};
