/*
 * Builds a PictEditWindow with the settings of pictEditorKind() and adds only an object name.
 */
#include "photo/TFPictEditor.h"

namespace photo
{

TFPictEditor::TFPictEditor(IniFile& ini, IMessages& messages, const QString& exeDir, QWidget* parent)
    : PictEditWindow(pictEditorKind(), ini, messages, exeDir, parent)
{
    setObjectName(QStringLiteral("FPictEditor"));
}

} // namespace photo
