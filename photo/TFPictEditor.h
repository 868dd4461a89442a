#pragma once
// "Редактор изображений": the editor kernel alone in a window.

#include "photo/PictEditWindow.h"

namespace photo
{

class TFPictEditor : public PictEditWindow
{
    Q_OBJECT
public:
    TFPictEditor(IniFile& ini, IMessages& messages, const QString& exeDir, QWidget* parent = nullptr);
};

} // namespace photo
