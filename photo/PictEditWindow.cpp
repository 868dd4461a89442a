/*
 * Puts a window around the editing kernel m_core, which holds the picture, the selection frame and
 * the undo state. Menu items, tool buttons and mouse signals all take one path: a handler calls
 * the kernel, then refresh() copies the kernel's state back to the controls. The widgets keep no
 * picture state of their own to rely on, so a change made in the kernel shows only after
 * refresh(). The constructor creates every control before its first refresh(), and derived windows
 * add their device commands after that.
 */
#include "photo/PictEditWindow.h"

#include "photo/PictureView.h"
#include "shared/actionbutton.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace photo
{

PictEditWindow::PictEditWindow(EditorWindowKind kind, IniFile& ini, IMessages& messages,
                               const QString& exeDir, QWidget* parent)
    : QDialog(parent), m_core(std::move(kind), ini, messages, exeDir)
{
    // The kind parameter has been moved into the kernel, so from here on it is read through
    // m_core.kind().
    setWindowTitle(m_core.kind().caption);
    resize(800, 700);

    auto* menu = new QMenuBar(this);
    MainMenu = menu;
    QMenu* file = menu->addMenu(QStringLiteral(" Файл "));
    m_fileMenu = file;
    N1 = addMenuCommand(this, file, "SBOpen", QStringLiteral("Открыть файл"), {}, [this] { SBOpenClick(); });
    N4 = addMenuCommand(this, file, "SBSave", QStringLiteral("Сохранить в файл"), {},
                        [this] { SBSaveClick(); });
    QMenu* edit = menu->addMenu(QStringLiteral(" Правка "));
    m_editMenu = edit;
    NBack = addMenuCommand(this, edit, "SBBack", QStringLiteral("Отменить изменения"), {},
                           [this] { SBBackClick(); });
    // Enter crops, on either Enter key; a window without the key clears both.
    N5 = addMenuCommand(this, edit, "SBCaptSave", QStringLiteral("Вырезать выделенную часть изображения"),
                        QKeySequence(Qt::Key_Return), [this] { SBCaptSaveClick(); });
    // setShortcuts() replaces the whole list, so the shortcut already set has to be repeated
    // beside the keypad key.
    N5->setShortcuts({N5->shortcut(), QKeySequence(Qt::Key_Enter)});
    NLeft = addMenuCommand(this, edit, "SBLeft", QStringLiteral("Повернуть на 90° против часовой стрелки"),
                           {}, [this] { SBLeftClick(90); });
    N_180 = addMenuCommand(this, edit, "SB_180", QStringLiteral("Повернуть на 180°"), {},
                           [this] { SBLeftClick(180); });
    NRight = addMenuCommand(this, edit, "SBRight", QStringLiteral("Повернуть на 90° по часовой стрелке"), {},
                            [this] { SBLeftClick(-90); });
    edit->addSeparator();
    NFrame = addMenuCommand(this, edit, "NFrame", m_core.kind().frameCaption, {}, [this] { NFrameClick(); });
    NFrame->setCheckable(true);
    NFrame->setChecked(m_core.autoFrame());
    // Added to the menu bar itself and not to a menu; addMenu() uses this action as the mark to
    // insert device menus before.
    N6 = addMenuCommand(this, menu, "SBExit", QStringLiteral(" Выход "), {}, [this] { SBExitClick(); });
    NOK = addNamedCommand(this, "SBOK", QStringLiteral("Применить"), {}, [this] { SBOKClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout keeps the menu bar outside m_client, so client coordinates start below the menu.
    layout->setMenuBar(menu);
    m_client = new QWidget(this);
    layout->addWidget(m_client, 1);

    // The panel, the picture and the labels are plain children of m_client with no layout over
    // them: layoutClient() and refresh() must place them.
    auto* panel = new QFrame(m_client);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    m_toolbar = panel;
    auto* bar = new QHBoxLayout(panel);
    m_bar = bar;
    bar->setContentsMargins(4, 2, 4, 2);
    SBOpen = toolButton(QStringLiteral("SBOpen"), QStringLiteral("Открыть"), QStringLiteral("Открыть файл"));
    SBSave =
        toolButton(QStringLiteral("SBSave"), QStringLiteral("Сохранить"), QStringLiteral("Сохранить в файл"));
    SBOK = toolButton(QStringLiteral("SBOK"), QStringLiteral("Применить"), QStringLiteral("Применить"));
    SBBack = toolButton(QStringLiteral("SBBack"), QStringLiteral("Отменить"),
                        QStringLiteral("Отменить изменения"));
    SBCaptSave = toolButton(QStringLiteral("SBCaptSave"), QStringLiteral("Вырезать"),
                            QStringLiteral("Вырезать выделенную часть изображения"));
    SBLeft = toolButton(QStringLiteral("SBLeft"), QStringLiteral("↺ 90°"),
                        QStringLiteral("Повернуть на 90° против часовой стрелки"));
    SB_180 =
        toolButton(QStringLiteral("SB_180"), QStringLiteral("180°"), QStringLiteral("Повернуть на 180°"));
    SBRight = toolButton(QStringLiteral("SBRight"), QStringLiteral("↻ 90°"),
                         QStringLiteral("Повернуть на 90° по часовой стрелке"));
    SBExit = toolButton(QStringLiteral("SBExit"), QStringLiteral("Выход"), QStringLiteral("Выход"));
    // These eight buttons take positions 0 to 7 of the bar, a count that addToolButton() relies
    // on. The stretch after them pushes the exit button to the right end.
    for (QToolButton* b : {SBOpen, SBSave, SBOK, SBBack, SBCaptSave, SBLeft, SB_180, SBRight})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(SBExit);

    IFoto = new PictureView(m_client);
    Label2 = new QLabel(QStringLiteral("Коэффициент сжатия ="), m_client);
    Label1 = new QLabel(QStringLiteral("1"), m_client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));

    // Each tool button stands for its menu item's command, keeping its own
    // caption and hint.
    for (const auto& [button, item] :
         {std::pair{SBOpen, N1}, std::pair{SBSave, N4}, std::pair{SBBack, NBack}, std::pair{SBCaptSave, N5},
          std::pair{SBLeft, NLeft}, std::pair{SB_180, N_180}, std::pair{SBRight, NRight},
          std::pair{SBExit, N6}, std::pair{SBOK, NOK}})
        takeAction(button, item);

    // IFoto reports points from its own corner, while the kernel counts from the client area's
    // corner. With an offset of (10, 40), a press at (5, 5) reaches the kernel as (15, 45). The
    // offset is copied into the handlers once, here.
    const QPoint off = m_core.kind().pictureOffset;
    connect(IFoto, &PictureView::pressed, this, [this, off](const QPoint& p) {
        m_core.mouseDown(p + off);
        refresh();
    });
    connect(IFoto, &PictureView::moved, this, [this, off](const QPoint& p) {
        m_core.mouseMove(p + off);
        refresh();
    });
    connect(IFoto, &PictureView::released, this, [this, off](const QPoint& p) {
        m_core.mouseUp(p + off);
        refresh();
    });

    // Kept in a replaceable function and looked up at each click, so a substitute set after
    // construction takes effect.
    chooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл"), QString(),
                                            QStringLiteral("Файлы *.bmp;*.jpg;*.jpeg (*.bmp *.jpg *.jpeg)"));
    };
    chooseSaveFile = [this] {
        QString name =
            QFileDialog::getSaveFileName(this, QString(), QDir::homePath(), QStringLiteral("*.jpg"));
        // Only a name without an extension is completed: "photo" becomes "photo.jpg", while
        // "photo.bmp" stays. A cancelled dialog's empty name must stay empty, since SBSaveClick()
        // takes it as a refusal.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".jpg");
        return name;
    };

    // During construction the virtual updateCommands() resolves to this class's version. A derived
    // window's version first runs on a later refresh(), such as the one in showEvent().
    refresh();
}

QToolButton* PictEditWindow::toolButton(const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(m_toolbar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // A click on the tool bar must not take the keyboard focus from the control that has it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void PictEditWindow::refresh()
{
    const QPoint off = m_core.kind().pictureOffset;
    // The control is resized to the kernel's display size each time, because opening, cropping or
    // turning a picture can change it.
    IFoto->setGeometry(QRect(off, m_core.displaySize()));
    IFoto->setImage(m_core.picture());
    // The frame is held in client coordinates, so the offset added to mouse points is taken off
    // again for drawing.
    IFoto->setFrame(m_core.frame().translated(-off), m_core.Captured);
    Label1->setText(m_core.labelText());
    // No layout manages the label, so a longer number would be cut without this.
    Label1->adjustSize();
    // A click toggles a checkable action by itself; setting the mark from the kernel keeps the two
    // in agreement.
    NFrame->setChecked(m_core.autoFrame());
    updateCommands();
}

void PictEditWindow::updateCommands()
{
    NBack->setEnabled(m_core.canUndo());
}

void PictEditWindow::layoutClient()
{
    // The bar is exactly as high as the picture's vertical offset, so the picture begins right
    // under it.
    m_toolbar->setGeometry(0, 0, m_client->width(), m_core.kind().pictureOffset.y());
    const int y = m_client->height() - 28;
    // Label2 must get its final width before Label1 is placed after it: a width of 130 puts Label1
    // at 8 + 130 + 6 = 144.
    Label2->adjustSize();
    Label2->move(8, y);
    Label1->move(8 + Label2->width() + 6, y);
}

QMenu* PictEditWindow::addMenu(const QString& title)
{
    auto* m = new QMenu(title, MainMenu);
    MainMenu->insertMenu(N6, m);
    return m;
}

QToolButton* PictEditWindow::addToolButton(const QString& name, const QString& text, const QString& hint)
{
    // The first device button goes to position 8, the next to 9, so they keep the order of the
    // calls and stay left of the stretch. Another editor button in the constructor's list means
    // raising the 8.
    QToolButton* b = toolButton(name, text, hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // After the editor's eight buttons and the device buttons added before.
    m_bar->insertWidget(8 + m_deviceButtons++, b);
    return b;
}

QToolButton* PictEditWindow::addToolButton(const QString& name, QAction* action)
{
    QToolButton* b = addToolButton(name, action->text(), action->text());
    takeAction(b, action);
    return b;
}

void PictEditWindow::takePicture(const QImage& picture)
{
    m_core.setPicture(picture);
    refresh();
}

void PictEditWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on showing and not in the constructor, since the other branch needs the window's size.
    // frameGeometry() counts the title bar and borders too, so this is more than the client area.
    if (m_core.kind().displayArea)
        m_core.PressImage();
    else
        m_core.FormShow(frameGeometry().size());
    refresh();
}

void PictEditWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only m_client follows the window through the layout; its children are moved by hand here.
    layoutClient();
}

void PictEditWindow::SBOpenClick()
{
    const QString name = chooseOpenFile();
    if (name.isEmpty())
        return;
    m_core.open(name);
    refresh();
}

void PictEditWindow::SBSaveClick()
{
    // Without a picture the file dialog is not even opened.
    if (!m_core.hasPicture())
        return;
    const QString name = chooseSaveFile();
    if (!name.isEmpty())
        m_core.save(name);
}

void PictEditWindow::SBOKClick()
{
    // When apply() returns false the window stays open, so the operator can go on editing.
    if (m_core.apply())
        accept();
}

void PictEditWindow::SBBackClick()
{
    m_core.undo();
    refresh();
}

void PictEditWindow::SBCaptSaveClick()
{
    m_core.crop();
    refresh();
}

// Serves all three turning commands: positive angles turn counter-clockwise, so the right turn
// passes -90.
void PictEditWindow::SBLeftClick(int angle)
{
    m_core.rotate(angle);
    refresh();
}

void PictEditWindow::SBExitClick()
{
    // Closes with the rejected result and without calling apply().
    reject();
}

void PictEditWindow::NFrameClick()
{
    m_core.NFrameClick();
    refresh();
}

} // namespace photo
