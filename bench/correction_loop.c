/*
 * Corrects the list price of a run of items through prepared statements on the MariaDB C API, one
 * item at a time. For each item the surcharge and the price are looked up, combined and rounded,
 * and the result is stored only if the item still holds the price expected. One loop only stores;
 * the other first writes a journal row, then stores and commits item by item. Both prepare their
 * statements once, stop at the first failure and return 0 or a nonzero error number. The journaled
 * loop keeps values in session variables between statements, so it needs the connection to itself.
 */
#include "correction_loop.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

static const char surcharge_sql[] = "select Acrescimo from cadformapagamento\n"
                                    "where CodForma=?";
/* Gives a price only when the table has one for that product on that very day. Even then, a table
   whose padrao is 0 yields the product's own punit instead. */
static const char dated_sql[]
    = "select IF(cadtabprecos.padrao<>0, variacaopreco.preco, cadprod.punit ) PRECO\n"
      "from variacaopreco, cadtabprecos, cadprod\n"
      "where cadtabprecos.codtab=?\n"
      "and cadprod.codprod=?\n"
      "AND variacaopreco.CodTab = cadtabprecos.CodTab\n"
      "and variacaopreco.codprod = cadprod.codprod\n"
      "and variacaopreco.dtpreco=?";
/* The same choice between table price and punit, without a date. */
static const char standing_sql[]
    = "select IF(cadtabprecos.padrao<>0, tabprecositens.preco, cadprod.punit ) PRECO\n"
      " from tabprecositens, cadtabprecos, cadprod\n"
      " where cadtabprecos.codtab=?\n"
      " and cadprod.codprod=?\n"
      " AND tabprecositens.CodTab = cadtabprecos.CodTab\n"
      " and tabprecositens.codprod = cadprod.codprod";
/* The <=> comparison also matches null with null, which = would not. A nonzero third condition
   value widens the match to items whose ptabela is null or zero. */
static const char update_sql[] = "update pedidoitens set ptabela=?\n"
                                 "where coditem=?\n"
                                 "and (ptabela <=> ? or (? <> 0 and coalesce(ptabela, 0) = 0))";
/* The store of the item just journaled, with its commit, in one request (on
   a ptabela column that holds cents as given, as here: elsewhere the program
   also sets the journal row's price as the column holds it). */
static const char store_commit_sql[]
    = "update pedidoitens set ptabela=@sobrela_novo where coditem=@sobrela_item;"
      "commit and chain";
/* The journal's row, as PriceStore sends it; %s is the table. */
static const char journal_sql[]
    = "insert into %s (execucao, coditem, numped, anterior, novo, origem, "
      "acrescimo, momento, usuario_banco, usuario_so, computador) "
      "select ?, @sobrela_item := coditem, numped, ptabela, @sobrela_novo := ?, "
      "case when ? <> 'nenhum' and coalesce((select padrao from cadtabprecos "
      "where codtab = ? limit 1), 0) = 0 then 'base' else ? end, "
      "?, now(6), current_user(), ?, ? from pedidoitens where coditem = ? "
      "and (ptabela <=> ? or (? <> 0 and coalesce(ptabela, 0) = 0)) for update";

/* Returns a statement the caller must close, or NULL when it could not be made or prepared; in the
   second case it is already closed here. */
static MYSQL_STMT *prepare(MYSQL *mysql, const char *sql)
{
    MYSQL_STMT *stmt = mysql_stmt_init(mysql);
    if (stmt && mysql_stmt_prepare(stmt, sql, (unsigned long)strlen(sql)) != 0) {
        mysql_stmt_close(stmt);
        return NULL;
    }
    return stmt;
}

/* Binds a text without copying it. Both the text and the length variable are read when the
   statement is executed, so they must stay alive and unchanged until then. */
static void text_param(MYSQL_BIND *bind, const char *text, unsigned long *length)
{
    *length = (unsigned long)strlen(text);
    bind->buffer_type = MYSQL_TYPE_STRING;
    bind->buffer = (void *)text;
    bind->buffer_length = *length;
    bind->length = length;
}

/* Runs a one-column select and reads its first row as a double; returns 1
   when it had a row, 0 when none, -1 on error. */
static int first_value(MYSQL_STMT *stmt, MYSQL_BIND *params, double *value)
{
    MYSQL_BIND result;
    my_bool is_null = 0;
    int found = 0;
    int rc;
    memset(&result, 0, sizeof result);
    result.buffer_type = MYSQL_TYPE_DOUBLE;
    result.buffer = value;
    result.is_null = &is_null;
    if (mysql_stmt_bind_param(stmt, params) != 0 || mysql_stmt_execute(stmt) != 0
        || mysql_stmt_bind_result(stmt, &result) != 0)
        return -1;
    *value = 0.0;
    /* Reads to the end of the result, because the connection takes no other command while rows are
       still waiting. A truncation notice still comes with a row, so it counts as one. */
    while ((rc = mysql_stmt_fetch(stmt)) == 0 || rc == MYSQL_DATA_TRUNCATED) {
        /* A null price counts as a found row with the value 0, so look_up does not go on to the
           next level for it. */
        if (!found && is_null)
            *value = 0.0;
        found = 1;
    }
    mysql_stmt_free_result(stmt);
    /* Fetch returns 1 for an error and another code when the rows have run out, so only 1 is a
       failure here. */
    if (rc == 1)
        return -1;
    return found;
}

/* What the lookups found for an item: the price to store, where it came from
   (the journal's source code and the table it looked in) and the surcharge. */
struct priced
{
    /* The texts below are borrowed from literals or from the item, so the item must outlive this
       record. */
    double stored;
    const char *source;
    const char *table;
    long long count_of_ten_thousandths;
};

/* The surcharge and the price in three levels, then the rounding, as
   PriceCorrection does them. 0, or -1 on error. */
static int look_up(MYSQL_STMT *surcharge, MYSQL_STMT *dated, MYSQL_STMT *standing,
    const struct bench_item *item, struct priced *out)
{
    MYSQL_BIND params[3];
    unsigned long lengths[3];
    double percent = 0.0, price = 0.0;
    long double x;
    int found;

    memset(params, 0, sizeof params);
    text_param(&params[0], item->codforma, &lengths[0]);
    if (first_value(surcharge, params, &percent) < 0)
        return -1;
    /* The percentage becomes a whole number of ten-thousandths: 2.5 becomes 25000. The price and
       the journal's text are both made from this number, so they agree. */
    out->count_of_ten_thousandths = (long long)nearbyintl((long double)percent * 10000.0L);

    memset(params, 0, sizeof params);
    text_param(&params[0], item->codtab, &lengths[0]);
    text_param(&params[1], item->codprod, &lengths[1]);
    params[2].buffer_type = MYSQL_TYPE_DATE;
    params[2].buffer = (void *)&item->dtpedido;
    /* Source and table are set before each lookup, so they already name the right level when it
       finds a row. */
    out->source = "dia_tabela";
    out->table = item->codtab;
    found = first_value(dated, params, &price);
    /* Second level: the same day in table "0". Only the table parameter is bound again; product
       and date stay as they were. */
    if (found == 0) {
        out->source = "dia_tabela0";
        out->table = "0";
        text_param(&params[0], "0", &lengths[0]);
        found = first_value(dated, params, &price);
    }
    /* Third level: the item's own table again, without the date. The statement has two markers, so
       the third parameter is not read. */
    if (found == 0) {
        out->source = "tabela";
        out->table = item->codtab;
        text_param(&params[0], item->codtab, &lengths[0]);
        found = first_value(standing, params, &price);
    }
    if (found < 0)
        return -1;
    /* No level had a row: the price is 0, and 0 is what gets stored. */
    if (found == 0) {
        out->source = "nenhum";
        price = 0.0;
    }

    /* For a price of 100 and 2.5 percent: 1,000,000 + 100 * 250 = 1,025,000, and divided by 10,000
       that is 102.5. */
    x = ((long double)price * 10000.0L
            + (long double)price * ((long double)out->count_of_ten_thousandths / 100.0L))
        / 10000.0L;
    /* Rounds to cents in the current rounding mode, by default halves to even: 0.125 gives 12.5
       cents, which becomes 12 and is stored as 0.12. */
    out->stored = (double)(nearbyintl(x * 100.0L) * 0.01L);
    return 0;
}

/* The conditional store over the listed price (0 here), not limited to zero. */
static int store(MYSQL_STMT *update, double stored, long long coditem)
{
    /* With listed at 0 and the zero test off, only an item whose ptabela is exactly 0 is changed;
       a null one is left alone. Matching no row is not an error and also returns 0. */
    MYSQL_BIND params[4];
    double listed = 0.0;
    int zero_test = 0;
    memset(params, 0, sizeof params);
    params[0].buffer_type = MYSQL_TYPE_DOUBLE;
    params[0].buffer = &stored;
    params[1].buffer_type = MYSQL_TYPE_LONGLONG;
    params[1].buffer = &coditem;
    params[2].buffer_type = MYSQL_TYPE_DOUBLE;
    params[2].buffer = &listed;
    params[3].buffer_type = MYSQL_TYPE_LONG;
    params[3].buffer = &zero_test;
    if (mysql_stmt_bind_param(update, params) != 0 || mysql_stmt_execute(update) != 0)
        return -1;
    return 0;
}

/* Sends no transaction statements, so when a store takes effect depends on the connection's
   autocommit setting. With autocommit on, items stored before a failure stay stored. */
unsigned correction_loop(MYSQL *mysql, const struct bench_item *items, int count)
{
    MYSQL_STMT *surcharge = prepare(mysql, surcharge_sql);
    MYSQL_STMT *dated = prepare(mysql, dated_sql);
    MYSQL_STMT *standing = prepare(mysql, standing_sql);
    MYSQL_STMT *update = prepare(mysql, update_sql);
    unsigned error = 0;
    int i;
    if (!surcharge || !dated || !standing || !update) {
        /* Falls back to 1 when the connection holds no error number, so a failure is never
           returned as 0. */
        error = mysql_errno(mysql) ? mysql_errno(mysql) : 1;
        goto done;
    }
    for (i = 0; i < count; ++i) {
        const struct bench_item *item = &items[i];
        struct priced p;
        double stored;
        long long coditem = item->coditem;

        if (look_up(surcharge, dated, standing, item, &p) != 0)
            goto failed;
        stored = p.stored;

        if (store(update, stored, coditem) != 0)
            goto failed;
    }
    goto done;
failed:
    error = mysql_errno(mysql) ? mysql_errno(mysql) : 1;
/* Success and failure both end here; statements that could not be prepared are NULL and are
   skipped. */
done:
    if (surcharge)
        mysql_stmt_close(surcharge);
    if (dated)
        mysql_stmt_close(dated);
    if (standing)
        mysql_stmt_close(standing);
    if (update)
        mysql_stmt_close(update);
    return error;
}

/* Runs a text of statements, reading every result; 0, or -1 on error. */
static int run_text(MYSQL *mysql, const char *sql)
{
    if (mysql_real_query(mysql, sql, (unsigned long)strlen(sql)) != 0)
        return -1;
    /* Every statement in the text has its own result, and all must be read before the next
       command. A positive return means that a later statement failed, which the first call cannot
       tell. */
    while (mysql_more_results(mysql)) {
        if (mysql_next_result(mysql) > 0)
            return -1;
    }
    return 0;
}

/* Gives each item its own transaction holding the journal row and the store, so neither is kept
   without the other. With store_apart, the store and the commit travel as two requests; otherwise
   they go together in one. */
unsigned correction_loop_journaled(MYSQL *mysql, const struct bench_item *items, int count,
    const char *journal_itens, long long run, int store_apart)
{
    /* A marker cannot stand for a table name, so the name is written into the text; the extra 200
       bytes are room for it. */
    char journal_text[sizeof journal_sql + 200];
    MYSQL_STMT *surcharge = prepare(mysql, surcharge_sql);
    MYSQL_STMT *dated = prepare(mysql, dated_sql);
    MYSQL_STMT *standing = prepare(mysql, standing_sql);
    MYSQL_STMT *update = store_apart ? prepare(mysql, update_sql) : NULL;
    MYSQL_STMT *journal = NULL;
    unsigned error = 0;
    int i;
    snprintf(journal_text, sizeof journal_text, journal_sql, journal_itens);
    journal = prepare(mysql, journal_text);
    /* Multi-statements must be on before the loop, since the joint store and commit is two
       statements in one text. The one START TRANSACTION is enough, because every COMMIT AND CHAIN
       opens the next transaction at once. */
    if (!surcharge || !dated || !standing || !journal || (store_apart && !update)
        || mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0
        || run_text(mysql, "START TRANSACTION") != 0) {
        error = mysql_errno(mysql) ? mysql_errno(mysql) : 1;
        goto done;
    }
    for (i = 0; i < count; ++i) {
        const struct bench_item *item = &items[i];
        struct priced p;
        MYSQL_BIND params[11];
        unsigned long lengths[11];
        char percent[32];
        long long coditem = item->coditem, magnitude;
        double listed = 0.0;
        int zero_test = 0;

        if (look_up(surcharge, dated, standing, item, &p) != 0)
            goto failed;
        magnitude = p.count_of_ten_thousandths < 0 ? -p.count_of_ten_thousandths
                                                   : p.count_of_ten_thousandths;
        /* The sign is written apart because integer division would lose it: -5 gives 0 for the
           whole part and must read -0.0005, while 25000 reads 2.5000. */
        snprintf(percent, sizeof percent, "%s%lld.%04lld",
            p.count_of_ten_thousandths < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);

        memset(params, 0, sizeof params);
        params[0].buffer_type = MYSQL_TYPE_LONGLONG;
        params[0].buffer = &run;
        params[1].buffer_type = MYSQL_TYPE_DOUBLE;
        params[1].buffer = &p.stored;
        /* The source is bound twice: once to test for 'nenhum' and once as the value to keep.
           Between them goes the table that was looked in, whose padrao decides whether the journal
           says 'base' instead. */
        text_param(&params[2], p.source, &lengths[2]);
        text_param(&params[3], p.table, &lengths[3]);
        text_param(&params[4], p.source, &lengths[4]);
        text_param(&params[5], percent, &lengths[5]);
        text_param(&params[6], "bench", &lengths[6]);
        text_param(&params[7], "bench", &lengths[7]);
        params[8].buffer_type = MYSQL_TYPE_LONGLONG;
        params[8].buffer = &coditem;
        params[9].buffer_type = MYSQL_TYPE_DOUBLE;
        /* The same condition as in the store, so an item is journaled only if the store would
           change it. The select locks the row, so the price cannot change between the journal and
           the store. */
        params[9].buffer = &listed;
        params[10].buffer_type = MYSQL_TYPE_LONG;
        params[10].buffer = &zero_test;
        if (mysql_stmt_bind_param(journal, params) != 0 || mysql_stmt_execute(journal) != 0)
            goto failed;
        if (store_apart) {
            /* The store by itself, then the commit by itself. */
            if (mysql_stmt_affected_rows(journal) == 1 && store(update, p.stored, coditem) != 0)
                goto failed;
            if (run_text(mysql, "COMMIT AND CHAIN") != 0)
                goto failed;
        } else if (run_text(mysql,
                       mysql_stmt_affected_rows(journal) == 1 ? store_commit_sql
                                                              : "COMMIT AND CHAIN")
            != 0) {
            goto failed;
        }
    }
    /* Closes the transaction that the last chained commit opened. */
    if (run_text(mysql, "COMMIT") != 0)
        goto failed;
    goto done;
failed:
    /* The error number is taken before the rollback, because the next command on the connection
       replaces it. Items committed earlier stay; only the current one is undone. */
    error = mysql_errno(mysql) ? mysql_errno(mysql) : 1;
    run_text(mysql, "ROLLBACK");
done:
    /* Turned off again on every way out, so the caller gets the connection back without
       multi-statements. */
    mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    if (surcharge)
        mysql_stmt_close(surcharge);
    if (dated)
        mysql_stmt_close(dated);
    if (standing)
        mysql_stmt_close(standing);
    if (journal)
        mysql_stmt_close(journal);
    if (update)
        mysql_stmt_close(update);
    return error;
}
