/*
 * Sets up the generic book dialog for the document types: BookDialog does the loading, editing and
 * choosing, and reload() fills the grid at the end.
 */
#include "vehicles/books/TFTpDoc.h"

#include "shared/help.h"
#include "vehicles/books/refbooks.h"

TFTpDoc::TFTpDoc(db::Database& database, IMessages& messages, IErrorReporter& errors, QWidget* parent)
    : BookDialog(database, messages, errors, refbooks::tpDocBook(), parent)
{
    setObjectName(QStringLiteral("FTpDoc"));
    setWindowTitle(QStringLiteral("Справочник типов документов на ввоз/вывоз ТМЦ"));
    help::setHelpContext(this, 152);
    resize(560, 440);
    reload();
}
