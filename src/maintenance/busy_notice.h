#pragma once

#include <QEventLoop>
#include <QThread>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;

// Ttsfm "信息提示框": the small notice with one line of text and a running bar, shown while slow
// work goes on. Enter closes it, except while work is running.
class Ttsfm : public QWidget {
    Q_OBJECT
  public:
    explicit Ttsfm(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    bool isBusy() const { return busy_; }
    // The texts shown since it was created, for tests and the log.
    QStringList shownTexts() const { return shown_; }

    // Runs `work` on a thread of its own while the notice shows `text`, and returns its result.
    // The notice blocks the program's windows meanwhile, so nothing writes behind the work's back.
    // `work` must not touch the program's connection.
    template <class Work> auto run(const QString& text, Work&& work) -> decltype(work()) {
        std::optional<decltype(work())> result;
        begin(text);
        QThread* thread = QThread::create([&] { result.emplace(work()); });
        QEventLoop loop;
        connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread->start();
        loop.exec();
        thread->wait();
        delete thread;
        end();
        return std::move(*result);
    }

    // Shows the notice for work that has to stay on the window thread (it uses the connection).
    void begin(const QString& text);
    void end();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* label_;
    QProgressBar* bar_;
    bool busy_ = false;
    QStringList shown_;
};
