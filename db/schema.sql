-- Sales-order tables that Sobrela reads, as the order-entry software lays them out.
-- Used to build test, benchmark and demo databases; the caller chooses the database.
-- No foreign keys: the real data holds orders whose price table or payment form
-- has no register row, and items that point at products missing from a price table.

CREATE TABLE cadfunc (
    codfunc INT NOT NULL,
    nome VARCHAR(60) NOT NULL,
    recebecomissao CHAR(1) NOT NULL DEFAULT 'N',
    PRIMARY KEY (codfunc),
    KEY idx_cadfunc_nome (nome)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadprod (
    codprod INT NOT NULL,
    descricao VARCHAR(100) NOT NULL,
    punit DECIMAL(15,4) NULL,
    PRIMARY KEY (codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE cadcliente (
    codcli BIGINT NOT NULL,
    cliente VARCHAR(150) NOT NULL,
    PRIMARY KEY (codcli)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- padrao 0 or NULL: the table follows the products' own cadprod.punit.
CREATE TABLE cadtabprecos (
    codtab INT NOT NULL,
    descricao VARCHAR(20) NOT NULL,
    padrao SMALLINT NULL,
    PRIMARY KEY (codtab)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The order-entry software does not keep (codtab, codprod) unique, so neither may we:
-- a surrogate key and a plain index.
CREATE TABLE tabprecositens (
    id INT NOT NULL AUTO_INCREMENT,
    codtab INT NOT NULL,
    codprod INT NOT NULL,
    preco DECIMAL(15,4) NULL,
    PRIMARY KEY (id),
    KEY idx_tabprecositens_tab_prod (codtab, codprod)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE variacaopreco (
    codtab INT NOT NULL,
    codprod INT NOT NULL,
    dtpreco DATE NOT NULL,
    preco DECIMAL(15,4) NULL,
    PRIMARY KEY (codtab, codprod, dtpreco)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- acrescimo is a surcharge in percent (2.5 means 2.5 %).
CREATE TABLE cadformapagamento (
    codforma INT NOT NULL,
    descricao VARCHAR(30) NOT NULL,
    acrescimo DECIMAL(9,4) NULL,
    PRIMARY KEY (codforma)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- dtfatura stays NULL until the order is invoiced.
CREATE TABLE pedido (
    numped BIGINT NOT NULL,
    dtpedido DATE NOT NULL,
    codcli BIGINT NULL,
    codtab INT NULL,
    codforma INT NULL,
    codfunc INT NULL,
    estatistica CHAR(1) NULL,
    tipopedido CHAR(1) NULL,
    dtfatura DATE NULL,
    PRIMARY KEY (numped),
    KEY idx_pedido_dtpedido (dtpedido),
    KEY idx_pedido_codfunc (codfunc)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- codfunc is the item's own salesperson and may differ from pedido.codfunc.
CREATE TABLE pedidoitens (
    coditem BIGINT NOT NULL,
    numped BIGINT NOT NULL,
    codprod INT NOT NULL,
    codfunc INT NULL,
    qt DECIMAL(15,3) NULL,
    punit DECIMAL(15,4) NULL,
    ptabela DECIMAL(15,4) NULL,
    PRIMARY KEY (coditem),
    KEY idx_pedidoitens_codfunc (codfunc),
    KEY idx_pedidoitens_numped (numped)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
