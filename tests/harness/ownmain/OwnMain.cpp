// A program that links the test harness with a main of its own, as a tool or
// a stress driver would: starts a cluster, tells where it is (tellCluster)
// and waits until its standard input ends.
// Each run adds a line to RIV2_OWN_MAIN_RUNS; a second run (a copy of this
// program started in its watchdog's stead) stops there instead of starting
// clusters without end.

#include "ClusterProcesses.h"
#include "PgHarness.h"

#include <QCoreApplication>
#include <QFile>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile runs(qEnvironmentVariable("RIV2_OWN_MAIN_RUNS"));
    if (!runs.open(QIODevice::Append))
        return 3;
    const bool first = runs.size() == 0;
    runs.write("run\n");
    runs.close();
    if (!first)
        return 4;
    try {
        testsupport::PgHarness::instance().emptyDatabase();
        if (!harnesstest::tellCluster())
            return 5;
    } catch (const std::exception &e) {
        std::cout << e.what() << std::endl;
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    // The harness stops and removes the cluster as the program exits.
    return 0;
}
