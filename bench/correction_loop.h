#ifndef SOBRELA_BENCH_CORRECTION_LOOP_H
#define SOBRELA_BENCH_CORRECTION_LOOP_H

/* The reference for the correction benchmark: the same statements per item,
   sent by a plain loop over MariaDB Connector/C's prepared statements. */

#include <mysql.h>

#ifdef __cplusplus
extern "C" {
#endif

struct bench_item
{
    long long coditem;
    char codforma[24]; /* decimal digits, empty for none */
    char codtab[24];
    char codprod[24];
    MYSQL_TIME dtpedido;
};

/* Corrects every item; returns 0, or the client's error number. */
unsigned correction_loop(MYSQL *mysql, const struct bench_item *items, int count);

#ifdef __cplusplus
}
#endif

#endif
