#ifndef SOBRELA_BENCH_CORRECTION_LOOP_H
#define SOBRELA_BENCH_CORRECTION_LOOP_H

/* The references for the correction benchmark: the statements the program
   sends per item, without and with the price journal, sent by a plain loop
   over MariaDB Connector/C's prepared statements. */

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

/* The same, journaled as the program journals a run: one transaction per item,
   chained, each with the item's journal row read from its locked row (into
   journal_itens, "`database`.itens", under the run given) as listed (0 for
   every item here), then its store and commit in one request; with
   store_apart, the store and the commit each in a request of its own (as
   before they went together: a round trip more per item). */
unsigned correction_loop_journaled(MYSQL *mysql, const struct bench_item *items, int count,
    const char *journal_itens, long long run, int store_apart);

#ifdef __cplusplus
}
#endif

#endif
