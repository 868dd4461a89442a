/*
 * Sets up the book of makes from refbooks::modelBook(), adds the refresh command and loads the
 * rows; everything else is BookDialog's.
 */
#include "vehicles/books/TFModel.h"

#include "shared/help.h"
#include "vehicles/books/refbooks.h"

TFModel::TFModel(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent)
    : BookDialog(database, messages, errors, refbooks::modelBook(), parent)
{
    setObjectName(QStringLiteral("FModel"));
    setWindowTitle(QStringLiteral("Справочник марок автомобилей"));
    help::setHelpContext(this, 148);
    resize(480, 520);
    addRefresh();
    reload();
}
