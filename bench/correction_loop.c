#include "correction_loop.h"

#include <math.h>
#include <string.h>

static const char surcharge_sql[] = "select Acrescimo from cadformapagamento\n"
                                    "where CodForma=?";
static const char dated_sql[]
    = "select IF(cadtabprecos.padrao<>0, variacaopreco.preco, cadprod.punit ) PRECO\n"
      "from variacaopreco, cadtabprecos, cadprod\n"
      "where cadtabprecos.codtab=?\n"
      "and cadprod.codprod=?\n"
      "AND variacaopreco.CodTab = cadtabprecos.CodTab\n"
      "and variacaopreco.codprod = cadprod.codprod\n"
      "and variacaopreco.dtpreco=?";
static const char standing_sql[]
    = "select IF(cadtabprecos.padrao<>0, tabprecositens.preco, cadprod.punit ) PRECO\n"
      " from tabprecositens, cadtabprecos, cadprod\n"
      " where cadtabprecos.codtab=?\n"
      " and cadprod.codprod=?\n"
      " AND tabprecositens.CodTab = cadtabprecos.CodTab\n"
      " and tabprecositens.codprod = cadprod.codprod";
static const char update_sql[] = "update pedidoitens set ptabela=?\n"
                                 "where coditem=?";

static MYSQL_STMT *prepare(MYSQL *mysql, const char *sql)
{
    MYSQL_STMT *stmt = mysql_stmt_init(mysql);
    if (stmt && mysql_stmt_prepare(stmt, sql, (unsigned long)strlen(sql)) != 0) {
        mysql_stmt_close(stmt);
        return NULL;
    }
    return stmt;
}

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
    while ((rc = mysql_stmt_fetch(stmt)) == 0 || rc == MYSQL_DATA_TRUNCATED) {
        if (!found && is_null)
            *value = 0.0;
        found = 1;
    }
    mysql_stmt_free_result(stmt);
    if (rc == 1)
        return -1;
    return found;
}

unsigned correction_loop(MYSQL *mysql, const struct bench_item *items, int count)
{
    MYSQL_STMT *surcharge = prepare(mysql, surcharge_sql);
    MYSQL_STMT *dated = prepare(mysql, dated_sql);
    MYSQL_STMT *standing = prepare(mysql, standing_sql);
    MYSQL_STMT *update = prepare(mysql, update_sql);
    unsigned error = 0;
    int i;
    if (!surcharge || !dated || !standing || !update) {
        error = mysql_errno(mysql) ? mysql_errno(mysql) : 1;
        goto done;
    }
    for (i = 0; i < count; ++i) {
        const struct bench_item *item = &items[i];
        MYSQL_BIND params[3];
        unsigned long lengths[3];
        double percent = 0.0, price = 0.0, stored;
        long long count_of_ten_thousandths, coditem = item->coditem;
        long double x;
        int found;

        memset(params, 0, sizeof params);
        text_param(&params[0], item->codforma, &lengths[0]);
        if (first_value(surcharge, params, &percent) < 0)
            goto failed;
        count_of_ten_thousandths = (long long)nearbyintl((long double)percent * 10000.0L);

        memset(params, 0, sizeof params);
        text_param(&params[0], item->codtab, &lengths[0]);
        text_param(&params[1], item->codprod, &lengths[1]);
        params[2].buffer_type = MYSQL_TYPE_DATE;
        params[2].buffer = (void *)&item->dtpedido;
        found = first_value(dated, params, &price);
        if (found == 0) {
            text_param(&params[0], "0", &lengths[0]);
            found = first_value(dated, params, &price);
        }
        if (found == 0) {
            text_param(&params[0], item->codtab, &lengths[0]);
            found = first_value(standing, params, &price);
        }
        if (found < 0)
            goto failed;

        x = ((long double)price * 10000.0L
                + (long double)price * ((long double)count_of_ten_thousandths / 100.0L))
            / 10000.0L;
        stored = (double)(nearbyintl(x * 100.0L) * 0.01L);

        memset(params, 0, sizeof params);
        params[0].buffer_type = MYSQL_TYPE_DOUBLE;
        params[0].buffer = &stored;
        params[1].buffer_type = MYSQL_TYPE_LONGLONG;
        params[1].buffer = &coditem;
        if (mysql_stmt_bind_param(update, params) != 0 || mysql_stmt_execute(update) != 0)
            goto failed;
    }
    goto done;
failed:
    error = mysql_errno(mysql) ? mysql_errno(mysql) : 1;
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
