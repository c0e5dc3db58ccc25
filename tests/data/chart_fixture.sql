-- Salesperson 1 (Ana) from 2026-03-01 to 2026-03-05 for the chart: no sales
-- on 03-03, thirteen customers, Beta and Ômicron tied at 3,00 for the tenth
-- place, nulls in qt, punit and ptabela, and two sales of 0.03125 that each
-- round half to even.
alter table pedidoitens modify punit decimal(15,5);
insert into cadfunc (codfunc, nome, recebecomissao) values (1, 'Ana', 'S');
insert into cadprod (codprod, descricao, punit) values (10, 'Arroz', 5.00);
insert into cadcliente (codcli, cliente) values
  (200, 'Zeta'), (201, 'Eta'), (202, 'Teta'), (203, 'Iota'), (204, 'Capa'), (205, 'Lambda'),
  (206, 'Mi'), (207, 'Ni'), (208, 'Csi'), (209, 'Ômicron'), (210, 'Beta'), (211, 'Alfa'),
  (212, 'Pi');
insert into cadtabprecos (codtab, descricao, padrao) values (1, 'VAREJO', 1);
insert into tabprecositens (codtab, codprod, preco) values (1, 10, 4.50);
insert into cadformapagamento (codforma, descricao, acrescimo) values (1, 'A VISTA', 0);
insert into pedido (numped, dtpedido, codcli, codtab, codforma, codfunc, estatistica, tipopedido, dtfatura) values
  (2001, '2026-03-01', 200, 1, 1, 1, 'S', 'P', null),
  (2002, '2026-03-01', 201, 1, 1, 1, 'S', 'P', null),
  (2003, '2026-03-02', 202, 1, 1, 1, 'S', 'P', null),
  (2004, '2026-03-02', 203, 1, 1, 1, 'S', 'P', null),
  (2005, '2026-03-04', 204, 1, 1, 1, 'S', 'P', null),
  (2006, '2026-03-04', 205, 1, 1, 1, 'S', 'P', null),
  (2007, '2026-03-05', 206, 1, 1, 1, 'S', 'P', null),
  (2008, '2026-03-05', 207, 1, 1, 1, 'S', 'P', null),
  (2009, '2026-03-05', 208, 1, 1, 1, 'S', 'P', null),
  (2010, '2026-03-01', 209, 1, 1, 1, 'S', 'P', null),
  (2011, '2026-03-02', 210, 1, 1, 1, 'S', 'P', null),
  (2012, '2026-03-04', 211, 1, 1, 1, 'S', 'P', null),
  (2013, '2026-03-05', 212, 1, 1, 1, 'S', 'P', null);
insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit, ptabela) values
  (1, 2001, 10, 1, 2, 10.50, 4.50),
  (2, 2002, 10, 1, 1, 15.50, 4.50),
  (3, 2003, 10, 1, 1, 14.50, 4.50),
  (4, 2004, 10, 1, 1, 13.50, 4.50),
  (5, 2005, 10, 1, 1, 12.50, 4.50),
  (6, 2006, 10, 1, 1, 11.50, 4.50),
  (7, 2007, 10, 1, 1, 10.50, 4.50),
  (8, 2008, 10, 1, 1, 9.50, 4.50),
  (9, 2009, 10, 1, 1, 8.50, 4.50),
  (10, 2010, 10, 1, 1, 7.50, 4.50),
  (11, 2011, 10, 1, 1, 6.00, 4.50),
  (12, 2011, 10, 1, 1, 6.00, 4.50),
  (13, 2012, 10, 1, 1, 3.50, 4.50),
  (14, 2013, 10, 1, 1, null, 4.50),
  (15, 2013, 10, 1, null, 5.00, null),
  (16, 2001, 10, 1, 1, 2.00, null),
  (17, 2007, 10, 1, 1, 0.03125, 0),
  (18, 2007, 10, 1, 1, 0.03125, 0);
