#pragma once
// The request list of the guest desk by request: its statement (the
// requests whose validity overlaps the shown days, of the operator's
// enterprise or enterprise 0, not yet used or multi-use, and endorsed when
// endorsement is in force) with the names of their appliers (FIOZ, as
// guestdesk::applierName gives them), the visitor filter of the four name inputs, the
// coupling of the two day boxes. Every value is
// bound; a filter text matches literally as a prefix in any letter case.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

struct TOperatorSession;

namespace requestlist
{

// The statement as lines; line ScopeLine is the enterprise condition.
QStringList lines(bool visReq);
constexpr int ScopeLine = 1;

// The four inputs of the filter, as typed.
struct Filter {
    QString f, s, m, org;
    bool empty() const;
};

struct Statement {
    QString sql;
    QVariantList params;
};
// The list of days d1..d2 (d1 from 00:00:00.001, d2 to 23:59:59) for the
// operator, narrowed by the filter.
Statement statement(const TOperatorSession& session, bool visReq, const QDate& d1, const QDate& d2,
                    const Filter& filter);

// The days after an edit of DZ1 or DZ2: the other box follows so that
// DZ1 <= DZ2.
std::pair<QDate, QDate> afterDZ1(const QDate& dz1, const QDate& dz2);
std::pair<QDate, QDate> afterDZ2(const QDate& dz1, const QDate& dz2);

} // namespace requestlist
