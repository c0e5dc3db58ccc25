-- A small sales database for the item search, the correction and the report.
-- Salesperson 1 (Ana) has items 1 to 4 listed between 2026-03-10 and 2026-03-15;
-- items 5 to 9 are left out by one condition each.
insert into cadfunc (codfunc, nome, recebecomissao) values
  (1, 'Ana', 'S'), (2, 'Bruno', 'S'), (3, 'Carlos', 'N');
insert into cadprod (codprod, descricao, punit) values
  (10, 'Arroz', 5.00), (11, 'Feijão', 8.00), (12, 'Sem tabela', 3.00);
insert into cadcliente (codcli, cliente) values (100, 'Cliente Um'), (101, 'Cliente Dois');
insert into cadtabprecos (codtab, descricao, padrao) values (0, 'GERAL', 1), (1, 'VAREJO', 1), (2, 'PROPRIA', 0);
insert into tabprecositens (codtab, codprod, preco) values
  (1, 10, 4.50), (1, 11, 7.00), (2, 10, 4.00), (2, 11, 6.00);
insert into cadformapagamento (codforma, descricao, acrescimo) values (1, 'A VISTA', 0), (2, '30 DIAS', 2.5);
insert into pedido (numped, dtpedido, codcli, codtab, codforma, codfunc, estatistica, tipopedido, dtfatura) values
  (1000, '2026-03-10', 100, 1, 1, 1, 'S', 'P', null),
  (1001, '2026-03-11', 101, 1, 2, 1, 'S', 'P', '2026-03-12'),
  (1002, '2026-03-15', 100, 1, 9, 1, 'S', 'V', null),
  (1003, '2026-03-12', 100, 1, 1, 1, 'N', 'P', null),
  (1004, '2026-03-12', 100, 1, 1, 1, 'S', 'T', null),
  (1005, '2026-03-16', 100, 1, 1, 1, 'S', 'P', null);
insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit, ptabela) values
  (1, 1000, 10, 1, 2, 5.00, 4.50),
  (2, 1000, 11, 1, 1, 8.00, null),
  (3, 1001, 10, 1, 3, 5.00, 4.50),
  (4, 1002, 11, 1, 1.5, 7.50, 7.00),
  (5, 1003, 10, 1, 1, 5.00, 4.50),
  (6, 1004, 10, 1, 1, 5.00, 4.50),
  (7, 1005, 10, 1, 1, 5.00, 4.50),
  (8, 1000, 12, 1, 1, 3.00, 3.00),
  (9, 1000, 10, 2, 1, 5.00, 4.50);
