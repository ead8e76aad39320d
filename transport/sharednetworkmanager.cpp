#include "transport/sharednetworkmanager.h"

#include <QNetworkProxyFactory>

#include <algorithm>

namespace {

// The system's proxies, with "no proxy" as the default one: a socket given the default proxy asks
// the system again and connects directly just the same, but Qt's HTTP layer then gives it the
// bounded read buffer it gives every proxied connection.
class BufferedDirectProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        QList<QNetworkProxy> proxies = systemProxyForQuery(query);
        std::replace_if(
            proxies.begin(), proxies.end(),
            [](const QNetworkProxy& proxy) { return proxy.type() == QNetworkProxy::NoProxy; },
            QNetworkProxy(QNetworkProxy::DefaultProxy));
        return proxies;
    }
};

} // namespace

QNetworkAccessManager& sharedNetworkManager() {
    static QNetworkAccessManager* const manager = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        auto* made = new QNetworkAccessManager;
        made->setProxyFactory(new BufferedDirectProxies);
        return made;
    }();
    return *manager;
}
