#pragma once
// The web server of the browser test: it serves the test's pages on 127.0.0.1 (reached as localhost or
// 127.0.0.1, two different web origins) and collects what the pages post to "/result". Requests are
// read with http-parser; every answer closes its connection.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

class PageServer {
public:
    PageServer();
    quint16 port() const { return server_.serverPort(); }
    void setPage(const QByteArray& path, const QByteArray& html) { pages_[path] = html; }
    // The bodies posted to "/result", oldest first.
    const QList<QByteArray>& results() const { return results_; }

private:
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    QHash<QByteArray, QByteArray> pages_;
    QList<QByteArray> results_;
};
