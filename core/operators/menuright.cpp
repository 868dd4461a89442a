/*
 * Builds the rights afresh from the session on each call, so the answer follows the session's
 * present operator and test mode.
 */
#include "core/operators/menuright.h"

#include "core/data/session.h"
#include "core/operators/rights.h"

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
