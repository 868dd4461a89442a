#pragma once
// The door check list: the editor of a door mask that every mask window
// shows. One item a DOORSTAB door in ascending N, with "Выделить все" (F7)
// and "Снять все" (F8). For an operator who is not a superadmin the doors of
// other firms are disabled: shown with their stored state, never changed by
// a click, F7, F8 or a write. In the blob form a door without a bit in the
// mask (512 and more past the first door) is disabled too.

#include "core/cardchange/doormask.h"

#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QPushButton;
class CardChange;
class IClock;
struct TOperatorSession;

class DoorCheckList : public QWidget
{
    Q_OBJECT
public:
    explicit DoorCheckList(QWidget* parent = nullptr);

    // Builds the list (window creation). rowForm: the card's doors are rows;
    // a blob form list disables the doors that have no bit.
    void setDoors(const QList<Door>& doors, const TOperatorSession& session, bool rowForm);
    // Reads the list (TMainDM.QDoor) and builds it in the session's form.
    void buildList(db::Transaction& tr, const TOperatorSession& session);
    // The same for a default mask, which is a blob whatever the form.
    void buildMaskList(db::Transaction& tr, const TOperatorSession& session);

    // Reads card cliN's doors (cliN 0 or less: the list is cleared and
    // disabled); clears FDoor.
    void loadCard(db::Transaction& tr, int cliN);
    // Ticks each listed door whose bit is set in blob, after unticking all.
    void applyMask(const QByteArray& blob);
    // The ticked doors as a 64-byte blob (a default mask).
    QByteArray mask() const;

    // SetDoors for card cliN in the caller's transaction; returns the new
    // text mask, which saved() takes after the caller's commit.
    QString SetDoors(db::Transaction& tr, const TOperatorSession& session, const IClock& clock, int cliN,
                     const DoorJournalSubject& subject);
    // SetDoors as part of a card change: the card is touched, so its command
    // row and notice follow the change's commit.
    QString SetDoors(CardChange& change, const TOperatorSession& session, const IClock& clock, int cliN,
                     const DoorJournalSubject& subject);
    // After the caller's commit: the written mask is the one read.
    void saved(const QString& newMaskOld);

    void BBCheckClick();
    void BBUnCheckClick();
    // What "Выделить все" (NCheckAll, its button and F7) runs in place of
    // BBCheckClick; none restores it.
    void setCheckAll(std::function<void()> run) { m_checkAll = std::move(run); }
    // Shows or hides both commands, with their buttons and keys.
    void setCommandsShown(bool shown);
    void ChDoorsClickCheck();

    QList<bool> ticks() const;
    void setTicks(const QList<bool>& ticks);
    const QList<Door>& doors() const { return m_doors; }
    bool isEnabledDoor(int i) const;

    QListWidget* ChDoors;
    QStringList LCod; // each listed door's N as text
    int ColT = 0;
    int Delta = 0;
    QString MaskOld;
    bool FDoor = false;
    QPushButton* BBCheck;
    QPushButton* BBUnCheck;
    QAction* NCheckAll;   // "Выделить все турникеты", F7
    QAction* NUnCheckAll; // "Снять все турникеты", F8

signals:
    void changed();

private:
    void setAll(bool on);

    QList<Door> m_doors;
    bool m_rowForm = false;
    bool m_filling = false;
    std::function<void()> m_checkAll;
};
