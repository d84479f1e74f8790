// The watchdog of one test cluster, a program of its own so that it never
// runs the code of the program that started it:
//   riv2_pg_watchdog CLUSTER_FOLDER   (standard input: a pipe its starter holds)

#include "PgCluster.h"

#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    // Anything it runs starts no cluster either.
    setenv(testsupport::cluster::kWatchdogVar, argv[1], 1);
    QCoreApplication app(argc, argv);
    return testsupport::cluster::watchOver(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
