#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A network receipt printer for the tests: listens on a free local port and keeps every byte it
// is sent. It answers the paper status request as a printer with paper, one out of paper, or
// never answers at all.
class FakeReceiptPrinter : public QObject {
    Q_OBJECT
  public:
    enum class Behaviour { Ready, OutOfPaper, Silent };
    explicit FakeReceiptPrinter(Behaviour behaviour = Behaviour::Ready);

    quint16 port() const { return server_.serverPort(); }
    QString address() const; // tcp://127.0.0.1:<port>
    // Everything received, over every connection, with the status requests left in.
    QByteArray received() const { return received_; }
    int connections() const { return connections_; }

  private:
    Behaviour behaviour_;
    QTcpServer server_;
    QByteArray received_;
    int connections_ = 0;
};

// A local port nothing listens on: a printer that is switched off.
quint16 closedPort();
