#include "core/operators/menuright.h"

#include "core/operators/rights.h"
#include "core/session.h"

bool menuItemAllowed(const TOperatorSession& session, const QString& item)
{
    rights::Operator op;
    op.letters = session.OperPriv;
    op.nick = session.OperNick;
    op.operId = session.OperId;
    op.superAdmin = session.IsSuperAdmin;
    op.plantId = session.OperPlantId;
    op.testMode = session.TestMode;
    return rights::SetRights(op).isEnabled(item);
}
