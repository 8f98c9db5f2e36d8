#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Message boxes, Yes/No questions and the save-file question, behind one interface so that
// windows run headless under a scripted prompt in tests.
class Prompt {
  public:
    enum class Kind { Information, Warning, Error, Question };
    virtual ~Prompt() = default;
    virtual void message(const QString& text, const QString& caption = {}, Kind kind = Kind::Information) = 0;
    // Yes/No question; true for Yes. The caption is "询问" unless a Part names another.
    virtual bool ask(const QString& text, const QString& caption = QStringLiteral("询问")) = 0;
    // Save dialog; an empty result means cancelled.
    virtual QString saveFileName(const QString& caption, const QString& filter) = 0;
    // Folder dialog; an empty result means cancelled.
    virtual QString folderName(const QString& caption) {
        Q_UNUSED(caption);
        return {};
    }
    // Shows a written file or a folder in the desktop's own program (a workbook after an export,
    // the help folder).
    virtual void openFile(const QString& path) { Q_UNUSED(path); }

    void info(const QString& text, const QString& caption = {}) { message(text, caption, Kind::Information); }
    void warn(const QString& text, const QString& caption = {}) { message(text, caption, Kind::Warning); }
    void error(const QString& text, const QString& caption = {}) { message(text, caption, Kind::Error); }
};

// Records every message and answers questions from a list (No once the list runs out).
class ScriptedPrompt : public Prompt {
  public:
    struct Shown {
        Kind kind;
        QString caption;
        QString text;
    };

    void message(const QString& text, const QString& caption, Kind kind) override {
        shown.append({kind, caption, text});
    }
    bool ask(const QString& text, const QString& caption) override {
        shown.append({Kind::Question, caption, text});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QString saveFileName(const QString& caption, const QString& filter) override {
        shown.append({Kind::Question, caption, filter});
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString folderName(const QString& caption) override {
        shown.append({Kind::Question, caption, {}});
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    void openFile(const QString& path) override { opened << path; }

    QStringList texts() const {
        QStringList out;
        for (const auto& s : shown)
            out << s.text;
        return out;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    bool saw(const QString& text) const { return texts().contains(text); }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    QList<bool> answers;
    QStringList files;
    QStringList opened;
};
