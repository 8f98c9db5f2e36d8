/*
 * Fakes a network receipt printer on a local TCP port. Every connection adds its bytes to
 * received_. Unless the printer is Silent, it answers a paper status request with one status byte.
 * closedPort gives a port with no listener.
 */
#include "fake_receipt_printer.h"

#include <QTcpSocket>

FakeReceiptPrinter::FakeReceiptPrinter(Behaviour behaviour) : behaviour_(behaviour) {
    // Port 0 lets the system choose a free port, which port() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            ++connections_;
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                const QByteArray data = s->readAll();
                received_ += data;
                // Bytes are recorded before the behaviour is checked, so a silent printer still
                // keeps them.
                if (behaviour_ == Behaviour::Silent) return;
                // DLE EOT 4: bits 1 and 4 always set; 5 and 6 when the paper has run out.
                if (data.contains(QByteArray("\x10\x04\x04", 3)))
                    s->write(QByteArray(1, behaviour_ == Behaviour::OutOfPaper ? char(0x72) : char(0x12)));
            });
        }
    });
}

QString FakeReceiptPrinter::address() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(port());
}

// The port is free at this moment and released at once, so a connection to it is refused unless
// something else takes it in the meantime.
quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}
