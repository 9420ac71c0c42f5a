#pragma once

#include <QString>

#include <functional>

// A network of the test's own: a fresh network namespace that lives on one thread for the
// length of a call. Nothing sent inside it can leave it, and it vanishes with the thread.
namespace ScratchNetwork {

// Shell commands that prepare the namespace (they run inside it, as children of its thread).
// Loopback up, echo requests ignored: every local address stays silent.
QString silentLoopback();
// Loopback up and 10.66.0.1/24 on a veth link without ARP: 127.0.0.0/8 and 10.66.0.1 answer,
// every other 10.66.0.x swallows what it gets.
QString answeringAndSilentHosts();
// Appended to a setup: allow or refuse the kernel's ping sockets to every group.
QString pingSocketsAllowed();
QString pingSocketsRefused();

// Makes the namespace, runs `setup` in it, then `body` on the same thread. Returns an empty text
// when `body` ran, otherwise why the namespace could not be made or prepared.
QString run(const QString &setup, const std::function<void()> &body);

}
