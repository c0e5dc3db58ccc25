-- Added to items_fixture.sql for the price maintenance tests.
-- Ana's list for 2026-03-10 .. 2026-03-15 becomes items 1, 2, 10 (order 1000),
-- 3, 11 (1001), 4 (1002) and 12 (1006): item 10 has a zero table price, item 11
-- one of 0.01, and item 12 is Ana's item on an order of Bruno's.
-- upd_log records every update of an item, in order.
insert into pedido (numped, dtpedido, codcli, codtab, codforma, codfunc, estatistica, tipopedido, dtfatura) values
  (1006, '2026-03-12', 101, 1, 1, 2, 'S', 'P', null);
insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit, ptabela) values
  (10, 1000, 11, 1, 1, 8.00, 0),
  (11, 1001, 11, 1, 2, 8.00, 0.01),
  (12, 1006, 10, 1, 1, 5.00, 4.50);
create table upd_log (n int not null auto_increment primary key, coditem bigint not null);
create trigger log_updates after update on pedidoitens for each row
  insert into upd_log (coditem) values (new.coditem);
