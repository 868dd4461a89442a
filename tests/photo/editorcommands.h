#pragma once
// The picture editor's own commands, as every window built on it has them,
// for a command table: `own` (the window's further rows) first, then the
// editor's, then its frame item captioned `frame`.

#include "support/commandtable.h"

#include <QList>

namespace testsupport
{

inline QList<Command> pictureEditorCommands(const char* frame, const QList<Command>& own = {})
{
    QList<Command> rows = own;
    rows << Command{"SBOpen", {}, "Открыть файл", "SBOpen"}
         << Command{"SBSave", {}, "Сохранить в файл", "SBSave"} << Command{"SBOK", {}, "Применить", "SBOK"}
         << Command{"SBBack", {}, "Отменить изменения", "SBBack"}
         << Command{"SBLeft", {}, "Повернуть на 90° против часовой стрелки", "SBLeft"}
         << Command{"SB_180", {}, "Повернуть на 180°", "SB_180"}
         << Command{"SBRight", {}, "Повернуть на 90° по часовой стрелке", "SBRight"}
         << Command{"SBExit", {}, " Выход ", "SBExit"}
         << Command{"SBCaptSave", Qt::Key_Return, "Вырезать выделенную часть изображения", "SBCaptSave"}
         << Command{"NFrame", {}, frame};
    return rows;
}

} // namespace testsupport
