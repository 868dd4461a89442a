/*
 * Keeps the main menu and the tool bar as constant tables and resolves an item's name to the
 * function that opens its window. The tables are linked by strings alone: an item names its
 * parent, a button names its panel and its item, and MenuOpeners looks for an opener under the
 * item's name and then under its window's. The compiler checks none of these links, so a renamed
 * entry has to be changed wherever its name is used. The lists are built on first use and stay
 * unchanged, so pointers to their elements remain valid while the program runs.
 */
#include "core/base/mainmenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

namespace mainmenu
{

const QList<Item>& items()
{
    // Trailing fields left out take the constructor's defaults. NRegCard reads: under NCard, key
    // F2, help context 23, window TFRegCard, a separator above it. Two items may share a window:
    // NBlack and NBlGuest both name TFVisBlackL, so one opener registered under that name serves
    // both. Item names must stay unique, because a lookup stops at the first match.
    static const QList<Item> list = {
        {"NRegOp", nullptr, "Регистрация оператора ", 0, 50},
        {"NCard", nullptr, " Пропуска "},
        {"NFree", "NCard", "Свободные карты", 0, 38, "TFFreeCard"},
        {"NGCards", "NCard", "Гостевые карты", 0, 0, "TFGCards"},
        {"NTermin", "NCard", "Проверка срока действия карт", 0, 0, "TFTermin", true},
        {"NNewDoor", "NCard", "Добавление новой двери в маску турникетов", 0, 0, "TFAddDoor"},
        {"NRegCard", "NCard", "Регистрация карт", Qt::Key_F2, 23, "TFRegCard", true},
        {"NUser", nullptr, " Сотрудники "},
        {"NUsers", "NUser", "Работа со списком пользователей", Qt::Key_F3, 24, "TFListUsers"},
        {"NBlack", "NUser", "Черный список", 0, 37, "TFVisBlackL", true},
        {"NGuest", nullptr, " Посетители ", 0, 39},
        {"NVList", "NGuest", "Выдача гостевых карт по списку", Qt::Key_F5, 44, "TFVGuest"},
        {"NVReq", "NGuest", "Выдача гостевых карт по заявке", Qt::Key_F7, 41, "TFVRequest"},
        {"NRetG", "NGuest", "Изъятие гостевого пропуска", Qt::Key_F8, 45, "TFGReturn"},
        {"NList", "NGuest", "Список постоянных посетителей", 0, 42, "TFListGuest", true},
        {"NReq", "NGuest", "Подготовка заявок", Qt::Key_F6, 39, "TFPRequest"},
        {"NBlGuest", "NGuest", "Черный список", 0, 37, "TFVisBlackL", true},
        {"NRep", nullptr, " Отчеты "},
        {"NDouble", "NRep", "Список дубликатов", 0, 47, "TFListDubl"},
        {"NAlien", "NRep", "Отчет по сторонним организациям", 0, 48, "TFRepOrg", true},
        {"NRepDep", "NRep", "Отчет по штатным подразделениям", 0, 0, "TFRepDep"},
        {"NRUsers", "NRep", "Отчет о пользователях системы", 0, 56, "TFRepUsers"},
        {"NGuestRep", "NRep", "Отчет по посетителям", 0, 49, "TFRepGuest", true},
        {"NGuestRepV", "NRep", "Выборочный отчет по посетителям", 0, 55, "TFRepVGuest"},
        {"NGuestIO", "NRep", "Входы-выходы посетителей", 0, 0, "TFRepIOGuest"},
        {"NInOut", "NRep", "Отчет о входах-выходах", 0, 0, "TFRepInOut", true},
        {"NTravel", "NRep", "Информация о входах-выходах человека", 0, 0, "TFTravel"},
        {"NAuto", nullptr, " Учет ввоза-вывоза ", 0, 57},
        {"NImpExp", "NAuto", "Ввоз-вывоз ТМЦ", Qt::Key_F9, 71, "TFInOutTM"},
        {"NTrCard", "NAuto", "Список транспортных карт-пропусков", 0, 65, "TFListAutoC"},
        {"NKpp", "NAuto", "Справочник КПП", 0, 58, "TFKpp", true},
        {"NSch", "NAuto", "Схемы проезда", 0, 59, "TFSchem"},
        {"NModel", "NAuto", "Справочник марок автомобилей", 0, 60, "TFModel"},
        {"NSprA", "NAuto", "Справочник автомобилей", 0, 61, "TFSpr_Auto"},
        {"NFreight", "NAuto", "Справочник грузов", 0, 62, "TFFreight"},
        {"NPartn", "NAuto", "Справочник контрагентов", 0, 63, "TFPartners"},
        {"NTDoc", "NAuto", "Справочник типов документов", 0, 64, "TFTpDoc"},
        {"NLogT", "NAuto", "Просмотр журнала выдачи пропусков", 0, 76, "TFLogAuto", true},
        {"NLogIE", "NAuto", "Просмотр журнала ввоза-вывоза ТМЦ", 0, 77, "TFLogIE"},
        {"NAbl", "NAuto", "Черный список автомобилей", 0, 78, "TFAutoBlackL", true},
        {"NRep1", "NAuto", "Отчет по выданным пропускам", 0, 79, "TFRepAutoCard", true},
        {"NRep2", "NAuto", "Отчет по ввозу-вывозу ТМЦ", 0, 80, "TFRepTMC"},
        {"N2", nullptr, " Пароль ", 0, 51, "TFPassw"},
        {"NNastr", nullptr, " Настройки ", 0, 4},
        {"NPar", "NNastr", "Настройки считывателя", 0, 5, "TFParam"},
        {"NFactors", "NNastr", "Параметры", 0, 6, "TFFactors"},
        {"NPlant", "NNastr", "Справочник предприятий", 0, 0, "TFSprPlant", true},
        {"NDep", "NNastr", "Справочник подразделений", 0, 14, "TFSprDep"},
        {"NJob", "NNastr", "Справочник должностей", 0, 15, "TFSprJob"},
        {"NStruct", "NNastr", "Структура предприятия", 0, 16, "TFStruct"},
        {"NTurn", "NNastr", "Турникеты для подразделений по умолчанию", 0, 19, "TFDefDoor", true},
        {"NNState", "NNastr", "Настройки для штатного расписания", 0, 20, "TFDefState"},
        {"NCReturn", "NNastr", "Устройства возврата карт посетителями", 0, 0, "TFCardHold"},
        {"NOrg", "NNastr", "Справочник сторонних организаций", 0, 10, "TFOrgBook", true},
        {"NOper", "NNastr", "Операторы", 0, 11, "TFOper", true},
        {"NProto", nullptr, " Протокол ", 0, 0, "TFProto"},
        {"mnuHelp", nullptr, "Справка", Qt::Key_F1},
        {"NExit", nullptr, " Выход "},
    };
    return list;
}

const Item* item(const QString& name)
{
    // Names are compared exactly, case included, and read as Latin-1, so they have to be plain
    // ASCII. The result points into the static list and is not to be deleted; an unknown name
    // gives nullptr.
    for (const Item& i : items())
        if (name == QLatin1String(i.name))
            return &i;
    return nullptr;
}

bool isSubmenu(const QString& name)
{
    // NCard is a submenu because NFree names it as parent. NProto is a top item too, but no item
    // names it, so it gives false, as an unknown name does.
    for (const Item& i : items())
        if (i.parent && name == QLatin1String(i.parent))
            return true;
    return false;
}

const QList<Button>& buttons()
{
    // The entries run row by row, three to a line, and that is the order callers get. Each item
    // named here has to exist in items(), or the button's hint comes out empty.
    static const QList<Button> list = {
        {"SBOper", "PReg", "NRegOp"},     {"SBRegCard", "PCard", "NRegCard"}, {"SBFree", "PCard", "NFree"},
        {"SBGuest", "PCard", "NGCards"},  {"SBUsers", "PUser", "NUsers"},     {"SBBlack", "PUser", "NBlack"},
        {"SBList", "PBuro", "NList"},     {"SBReq", "PBuro", "NReq"},         {"SBVList", "PBuro", "NVList"},
        {"SBVReq", "PBuro", "NVReq"},     {"SBReturn", "PBuro", "NRetG"},     {"SBLogT", "PAuto", "NLogT"},
        {"SBImpExp", "PAuto", "NImpExp"}, {"SBLogIE", "PAuto", "NLogIE"},     {"SBExit", nullptr, "NExit"},
    };
    return list;
}

QStringList panels()
{
    // Every panel named in buttons() has to be listed here as well.
    return {QStringLiteral("PReg"), QStringLiteral("PCard"), QStringLiteral("PUser"), QStringLiteral("PBuro"),
            QStringLiteral("PAuto")};
}

QString caption(const Item& item)
{
    // Captions are decoded as UTF-8, so this source has to be saved in that encoding. The blanks
    // around top captions are kept here; only hint() trims them.
    return QString::fromUtf8(item.caption);
}

QKeySequence shortcut(const Item& item)
{
    return item.key ? QKeySequence(item.key) : QKeySequence();
}

QString hint(const Button& button)
{
    // SBExit leads to NExit, whose caption " Выход " becomes the hint "Выход".
    const Item* i = item(QString::fromLatin1(button.item));
    return i ? caption(*i).trimmed() : QString();
}

} // namespace mainmenu

MenuOpeners::Opener MenuOpeners::find(const QString& item) const
{
    // The item's own name is tried first, so an opener registered for NBlGuest would take
    // precedence over the one for TFVisBlackL in that item alone. A name outside the menu still
    // works if an opener is registered under it.
    Opener opener = m_openers.value(item);
    const mainmenu::Item* def = mainmenu::item(item);
    if (!opener && def && def->window)
        opener = m_openers.value(QString::fromLatin1(def->window));
    if (!opener)
        return {};
    // The returned function keeps a pointer to this registry, which must outlive it, and its own
    // copy of the opener, so a later set() does not change it. The right is asked for at each
    // call, not here, so a change of rights takes effect without another find().
    return [this, item, opener](QWidget* owner) {
        if (!m_allowed(item))
            return;
        // Only standard exceptions are reported here; others pass on to the caller.
        try {
            opener(owner);
        } catch (const std::exception& e) {
            m_report(e);
        }
    };
}

bool MenuOpeners::open(const QString& item, QWidget* owner) const
{
    const Opener opener = find(item);
    if (!opener)
        return false;
    // True means only that an opener exists: it is returned as well when the right was refused or
    // the opening failed and was reported.
    opener(owner);
    return true;
}
