// capture_listener FOLDER: a stand-in receipt printer for the end-to-end tests. It listens on
// 127.0.0.1 (a free port, written to FOLDER/port), and stores what each connection sends, once the
// sender has finished, as FOLDER/job-<n>.bin. It runs until it is stopped.

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

bool writeWhole(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: capture_listener FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "capture_listener: %s\n", server.errorString().toLocal8Bit().constData());
        return 1;
    }

    int jobs = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto* received = new QByteArray;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received] { *received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [&, socket, received] {
                *received += socket->readAll();
                writeWhole(folder.filePath(QStringLiteral("job-%1.bin").arg(++jobs)), *received);
                delete received;
                socket->deleteLater();
            });
            // The spooler sends, then shuts its side down and waits for ours.
            QObject::connect(socket, &QTcpSocket::readChannelFinished, socket, [socket] { socket->disconnectFromHost(); });
        }
    });

    if (!writeWhole(folder.filePath("port"), QByteArray::number(server.serverPort()))) {
        std::fprintf(stderr, "capture_listener: %s is not writable\n", argv[1]);
        return 1;
    }
    return application.exec();
}
