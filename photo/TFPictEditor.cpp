#include "photo/TFPictEditor.h"

#include "photo/PictureView.h"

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

TFPictEditor::TFPictEditor(IniFile& ini, IMessages& messages, const QString& exeDir, QWidget* parent)
    : QDialog(parent), m_core(pictEditorKind(), ini, messages, exeDir)
{
    setObjectName(QStringLiteral("FPictEditor"));
    setWindowTitle(m_core.kind().caption);
    resize(800, 700);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral(" Файл "));
    N1 = file->addAction(QStringLiteral("Открыть файл"));
    N4 = file->addAction(QStringLiteral("Сохранить в файл"));
    QMenu* edit = menu->addMenu(QStringLiteral(" Правка "));
    NBack = edit->addAction(QStringLiteral("Отменить изменения"));
    N5 = edit->addAction(QStringLiteral("Вырезать выделенную часть изображения"));
    NLeft = edit->addAction(QStringLiteral("Повернуть на 90° против часовой стрелки"));
    N_180 = edit->addAction(QStringLiteral("Повернуть на 180°"));
    NRight = edit->addAction(QStringLiteral("Повернуть на 90° по часовой стрелке"));
    edit->addSeparator();
    NFrame = edit->addAction(m_core.kind().frameCaption);
    NFrame->setCheckable(true);
    NFrame->setChecked(m_core.autoFrame());
    N6 = menu->addAction(QStringLiteral(" Выход "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    m_client = new QWidget(this);
    layout->addWidget(m_client, 1);

    auto* panel = new QFrame(m_client);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    m_toolbar = panel;
    auto* bar = new QHBoxLayout(panel);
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
    for (QToolButton* b : {SBOpen, SBSave, SBOK, SBBack, SBCaptSave, SBLeft, SB_180, SBRight})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(SBExit);

    IFoto = new PictureView(m_client);
    Label2 = new QLabel(QStringLiteral("Коэффициент сжатия ="), m_client);
    Label1 = new QLabel(QStringLiteral("1"), m_client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));

    // Each tool button runs its menu item's command, keeping its own caption
    // and hint, and follows the item's enabled state.
    for (const auto& [button, item] :
         {std::pair{SBOpen, N1}, std::pair{SBSave, N4}, std::pair{SBBack, NBack}, std::pair{SBCaptSave, N5},
          std::pair{SBLeft, NLeft}, std::pair{SB_180, N_180}, std::pair{SBRight, NRight},
          std::pair{SBExit, N6}}) {
        item->setIconText(button->text());
        item->setToolTip(button->toolTip());
        button->setDefaultAction(item);
    }
    connect(N1, &QAction::triggered, this, &TFPictEditor::SBOpenClick);
    connect(N4, &QAction::triggered, this, &TFPictEditor::SBSaveClick);
    connect(SBOK, &QToolButton::clicked, this, &TFPictEditor::SBOKClick);
    connect(NBack, &QAction::triggered, this, &TFPictEditor::SBBackClick);
    connect(N5, &QAction::triggered, this, &TFPictEditor::SBCaptSaveClick);
    connect(NLeft, &QAction::triggered, this, [this] { SBLeftClick(90); });
    connect(NRight, &QAction::triggered, this, [this] { SBLeftClick(-90); });
    connect(N_180, &QAction::triggered, this, [this] { SBLeftClick(180); });
    connect(NFrame, &QAction::triggered, this, &TFPictEditor::NFrameClick);
    connect(N6, &QAction::triggered, this, &TFPictEditor::SBExitClick);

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

    chooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл"), QString(),
                                            QStringLiteral("Файлы *.bmp;*.jpg;*.jpeg (*.bmp *.jpg *.jpeg)"));
    };
    chooseSaveFile = [this] {
        QString name =
            QFileDialog::getSaveFileName(this, QString(), QDir::homePath(), QStringLiteral("*.jpg"));
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".jpg");
        return name;
    };

    refresh();
}

QToolButton* TFPictEditor::toolButton(const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(m_toolbar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void TFPictEditor::refresh()
{
    const QPoint off = m_core.kind().pictureOffset;
    IFoto->setGeometry(QRect(off, m_core.displaySize()));
    IFoto->setImage(m_core.picture());
    IFoto->setFrame(m_core.frame().translated(-off), m_core.Captured);
    Label1->setText(m_core.labelText());
    Label1->adjustSize();
    NBack->setEnabled(m_core.canUndo()); // SBBack follows it
    NFrame->setChecked(m_core.autoFrame());
}

void TFPictEditor::placeLabels()
{
    m_toolbar->setGeometry(0, 0, m_client->width(), m_core.kind().pictureOffset.y());
    const int y = m_client->height() - 28;
    Label2->adjustSize();
    Label2->move(8, y);
    Label1->move(8 + Label2->width() + 6, y);
}

void TFPictEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_core.FormShow(frameGeometry().size());
    refresh();
}

void TFPictEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeLabels();
}

void TFPictEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SBCaptSaveClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFPictEditor::SBOpenClick()
{
    const QString name = chooseOpenFile();
    if (name.isEmpty())
        return;
    m_core.open(name);
    refresh();
}

void TFPictEditor::SBSaveClick()
{
    if (!m_core.hasPicture())
        return;
    const QString name = chooseSaveFile();
    if (!name.isEmpty())
        m_core.save(name);
}

void TFPictEditor::SBOKClick()
{
    if (m_core.apply())
        accept();
}

void TFPictEditor::SBBackClick()
{
    m_core.undo();
    refresh();
}

void TFPictEditor::SBCaptSaveClick()
{
    m_core.crop();
    refresh();
}

void TFPictEditor::SBLeftClick(int angle)
{
    m_core.rotate(angle);
    refresh();
}

void TFPictEditor::SBExitClick()
{
    reject();
}

void TFPictEditor::NFrameClick()
{
    m_core.NFrameClick();
    refresh();
}

} // namespace photo
