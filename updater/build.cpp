#include "updater/build.h"

namespace updater
{

Build brisgow()
{
    return {QStringLiteral("Brisgow"), QStringLiteral("Обновление программы \"Арвелит\""),
            "select DoUpdate, NewVersionPass from OperFactors", QStringLiteral("Velcora.zip"),
            QStringLiteral("Velcora")};
}

Build quellin()
{
    // The request workstation is not built here: its program is unknown.
    return {QStringLiteral("Quellin"), QStringLiteral("Обновление программы \"АРМ Сервила\""),
            "select DoUpdate, NewRequestPass from OperFactors", QStringLiteral("Req.zip"), QString()};
}

} // namespace updater
