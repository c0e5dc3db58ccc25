-- The database account Sobrela connects as, with only the rights the program uses:
-- it reads nine tables and writes one column, the table price of an order item.
--
-- Run it as an administrator with the sales database as the default database, in
-- the interactive client (SOURCE) or through its standard input. Running it again
-- changes nothing but the password, when one is given; running it with another
-- default database grants the same rights there.
--
-- Session variables read, set beforehand in the same session:
--   @sobrela_user      the account's name; 'sobrela' when not set
--   @sobrela_host      the host it may connect from; '%' (any) when not set
--   @sobrela_password  its password. When not set, an existing account keeps its
--                      password, and a new one is created locked: nobody can log in
--                      as it until ALTER USER ... IDENTIFIED BY ... ACCOUNT UNLOCK.
--   @sobrela_journal   the price journal's database ("historico" in the [sobrela]
--                      group of sobrela.cnf); 'sobrela_historico' when not set
-- Only the password's hash goes into a statement, and the variable is emptied as
-- soon as the hash is taken, so the password shows in no statement text or log.
--
-- Needs MariaDB 10.4 or later (ACCOUNT LOCK, IDENTIFIED BY PASSWORD).

SET @sobrela_account = CONCAT(QUOTE(COALESCE(@sobrela_user, 'sobrela')), '@',
                              QUOTE(COALESCE(@sobrela_host, '%')));

SET @sobrela_sql = CONCAT('CREATE USER IF NOT EXISTS ', @sobrela_account, ' ACCOUNT LOCK');
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

SET @sobrela_sql = IF(@sobrela_password IS NULL, 'DO 0',
                      CONCAT('ALTER USER ', @sobrela_account, ' IDENTIFIED BY PASSWORD ',
                             QUOTE(PASSWORD(@sobrela_password)), ' ACCOUNT UNLOCK'));
SET @sobrela_password = NULL;
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

-- Reading: the item search, the salesperson list, the price lookups and the zeroing's
-- choice of orders.
SET @sobrela_sql = CONCAT('GRANT SELECT ON pedido TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON pedidoitens TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON cadprod TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON cadcliente TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON cadfunc TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON cadtabprecos TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON tabprecositens TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON variacaopreco TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;
SET @sobrela_sql = CONCAT('GRANT SELECT ON cadformapagamento TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

-- Writing: the correction, the zeroing and the edit dialog change the table price
-- of an item, and nothing else.
SET @sobrela_sql = CONCAT('GRANT UPDATE (ptabela) ON pedidoitens TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

-- The price journal, in its own database: created on first use, written with every
-- stored price, its runs' endings updated. Nothing in it is ever deleted.
SET @sobrela_sql = CONCAT('GRANT SELECT, INSERT, UPDATE, CREATE ON `',
                          REPLACE(COALESCE(@sobrela_journal, 'sobrela_historico'), '`', '``'),
                          '`.* TO ', @sobrela_account);
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

-- Further rights go here, each with the feature that needs it, in the same form.

DEALLOCATE PREPARE sobrela_step;
SET @sobrela_account = NULL, @sobrela_sql = NULL;
