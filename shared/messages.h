#pragma once
// Message boxes behind one interface: the real one shows QMessageBox, the
// scripted one records texts and answers questions from a script. Once the
// program is asked to end (shared/termination.h) the real one shows nothing
// and answers No (Cancel): no box stands between the request and the end.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class IMessages
{
public:
    enum class Kind { Information, Warning, Error, Question };
    enum class Answer { Yes, No, Cancel };
    virtual ~IMessages() = default;
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString& text) = 0;
    // Yes/No/Cancel question.
    virtual Answer ask(const QString& text) = 0;
};

class QtMessages : public IMessages
{
public:
    // title: the caption of every box; the program's name when empty.
    explicit QtMessages(QWidget* parent = nullptr, const QString& title = {})
        : m_parent(parent), m_title(title)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    QString title() const;
    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
    Answer ask(const QString& text) override;

private:
    QWidget* m_parent;
    QString m_title;
};

class ScriptedMessages : public IMessages
{
public:
    struct Shown {
        Kind kind;
        QString text;
    };
    // Answers given to questions in order; when they run out, defaultAnswer.
    QList<Answer> answers;
    Answer defaultAnswer = Answer::Yes;
    QList<Shown> shown;

    void information(const QString& text) override { shown.append({Kind::Information, text}); }
    void warning(const QString& text) override { shown.append({Kind::Warning, text}); }
    void error(const QString& text) override { shown.append({Kind::Error, text}); }
    bool question(const QString& text) override { return ask(text) == Answer::Yes; }
    Answer ask(const QString& text) override
    {
        shown.append({Kind::Question, text});
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& s : shown)
            t << s.text;
        return t;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }
};
