-- The summary by salesperson: amounts that tie at the ten-thousandth, null and
-- zero table prices, a null quantity and price, items whose salesperson is not
-- their order's, an order shared by two salespeople, a product listed twice in
-- a price table, items of staff off the commission list, and a salesperson of
-- the list without items (Dora).
alter table pedidoitens modify punit decimal(15,5);
insert into cadfunc (codfunc, nome, recebecomissao) values
  (1, 'Ana', 'S'), (2, 'Bruno', 'S'), (3, 'Carlos', 'N'), (4, 'Dora', 'S'),
  (5, 'Édson', 'S'), (6, 'Zé', 'S');
insert into cadprod (codprod, descricao, punit) values
  (10, 'Arroz', 5.00), (11, 'Feijão', 8.00), (12, 'Sal', 1.00);
insert into cadcliente (codcli, cliente) values (100, 'Cliente Um'), (101, 'Cliente Dois');
insert into cadtabprecos (codtab, descricao, padrao) values (1, 'VAREJO', 1);
insert into tabprecositens (codtab, codprod, preco) values
  (1, 10, 4.50), (1, 11, 7.00), (1, 12, 0.90), (1, 12, 0.95);
insert into cadformapagamento (codforma, descricao, acrescimo) values (1, 'A VISTA', 0);
insert into pedido (numped, dtpedido, codcli, codtab, codforma, codfunc, estatistica, tipopedido, dtfatura) values
  (2000, '2026-03-02', 100, 1, 1, 1, 'S', 'P', null),
  (2001, '2026-03-03', 101, 1, 1, 1, 'S', 'P', '2026-03-04'),
  (2002, '2026-03-05', 100, 1, 1, 2, 'S', 'V', null),
  (2003, '2026-03-06', 101, 1, 1, 3, 'S', 'P', null),
  (2004, '2026-03-20', 100, 1, 1, 2, 'S', 'P', '2026-03-21'),
  (2005, '2026-03-07', 100, 1, 1, 5, 'N', 'P', null),
  (2006, '2026-03-08', 100, 1, 1, 5, 'S', 'T', null);
insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit, ptabela) values
  (1, 2000, 10, 1, 2, 5.00, 4.50),
  (2, 2000, 11, 1, 1, 8.00, null),
  (3, 2000, 10, 1, 1, 0.03125, 0),
  (4, 2000, 10, 1, 1, 0.03125, 0),
  (5, 2001, 10, 2, 3, 5.00, 4.50),
  (6, 2001, 12, 2, 10, 1.00, 0.90),
  (7, 2002, 11, 2, 1.5, 7.50, 7.00),
  (8, 2002, 10, 1, 1, 0.09375, 0),
  (9, 2003, 10, 3, 1, 5.00, 4.50),
  (10, 2003, 11, 5, 2, 8.00, 7.00),
  (11, 2003, 10, 5, null, 5.00, 4.50),
  (12, 2004, 10, 2, 1, 6.00, 4.50),
  (13, 2005, 10, 5, 1, 5.00, 4.50),
  (14, 2000, 10, 6, 1, null, 4.50),
  (15, 2002, 11, 5, 1, 6.50, 7.00),
  (16, 2006, 10, 5, 1, 5.00, 4.50);
