#pragma once

#include "send/mailcomponent.h"
#include "tests/support/smtp_server.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace sendtest {

// What the send asked of the mail component.
struct ComponentLog {
    int created = 0;
    QString host;  // as the send asked for them
    int port = 0;
    QString login;
    QStringList recipients;
    QStringList attachments;
};

// While it lives, the send gets the real mail component pointed at `server` (127.0.0.1 and
// its port, whatever host and port the send asks for), and `log` records the calls.
class ComponentOnServer {
public:
    // A component that ignores the cancel check (the interface lets a component go without
    // one) stops a mail only when its server does.
    enum class Cancel { Watched, Ignored };
    explicit ComponentOnServer(const zxtest::SmtpServer& server, Cancel cancel = Cancel::Watched);
    ~ComponentOnServer();
    const ComponentLog& log() const { return *log_; }
    // Runs before each Enviar (to stop the server, say).
    void beforeSend(std::function<void()> f) { *beforeSend_ = std::move(f); }
    // Runs after each Enviar that returned, before the send goes on (to press again, say).
    void afterSend(std::function<void()> f) { *afterSend_ = std::move(f); }

private:
    std::shared_ptr<ComponentLog> log_;
    std::shared_ptr<std::function<void()>> beforeSend_;
    std::shared_ptr<std::function<void()>> afterSend_;
    send::MailComponentFactory previous_;
};

// While it lives, no mail component can be created.
class NoComponent {
public:
    NoComponent();
    ~NoComponent();

private:
    send::MailComponentFactory previous_;
};

}  // namespace sendtest
