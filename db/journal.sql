-- The price journal: every table price Sobrela stores (correction, zeroing, edit,
-- undo), grouped in runs. It lives in a database of its own, never in the sales
-- database. The program creates it on first use when its account may; this file
-- does the same for installations whose account may not. Running it again changes
-- nothing.
--
-- Run it as an administrator, in the interactive client (SOURCE) or through its
-- standard input. Session variable read, set beforehand in the same session:
--   @sobrela_journal  the journal database's name, as given by "historico" in the
--                     [sobrela] group of sobrela.cnf; 'sobrela_historico' when not set.
-- Then grant the account its rights with sobrela-account.sql (same variable).

SET @sobrela_journal_quoted = CONCAT('`', REPLACE(COALESCE(@sobrela_journal, 'sobrela_historico'),
                                                  '`', '``'), '`');

SET @sobrela_sql = CONCAT('CREATE DATABASE IF NOT EXISTS ', @sobrela_journal_quoted,
                          ' CHARACTER SET utf8mb4');
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

-- One row per run: who, when, what it was asked to do and how it ended.
SET @sobrela_sql = CONCAT('CREATE TABLE IF NOT EXISTS ', @sobrela_journal_quoted, '.execucoes (',
    ' id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,',
    ' banco VARCHAR(64) NOT NULL,',
    ' operacao VARCHAR(16) NOT NULL,',
    ' inicio DATETIME(6) NOT NULL,',
    ' usuario_banco VARCHAR(400) NOT NULL,',
    ' usuario_so VARCHAR(128) NOT NULL,',
    ' computador VARCHAR(255) NOT NULL,',
    ' codfunc INT NULL,',
    ' dia_inicial DATE NULL,',
    ' dia_final DATE NULL,',
    ' faturamento TINYINT NULL,',
    ' somente_zerada TINYINT NULL,',
    ' desfaz BIGINT UNSIGNED NULL,',
    ' itens INT NOT NULL DEFAULT 0,',
    ' situacao VARCHAR(16) NOT NULL,',
    ' falha_item INT NULL,',
    ' mensagem TEXT NULL,',
    ' PRIMARY KEY (id),',
    ' KEY idx_execucoes_banco_inicio (banco, inicio)',
    ') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4');
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

-- One row per stored price: the value before and after, where the price came from.
SET @sobrela_sql = CONCAT('CREATE TABLE IF NOT EXISTS ', @sobrela_journal_quoted, '.itens (',
    ' id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,',
    ' execucao BIGINT UNSIGNED NOT NULL,',
    ' coditem BIGINT NOT NULL,',
    ' numped BIGINT NULL,',
    ' anterior DOUBLE NULL,',
    ' novo DOUBLE NULL,',
    ' origem VARCHAR(16) NULL,',
    ' acrescimo DECIMAL(19,4) NULL,',
    ' momento DATETIME(6) NOT NULL,',
    ' usuario_banco VARCHAR(400) NOT NULL,',
    ' usuario_so VARCHAR(128) NOT NULL,',
    ' computador VARCHAR(255) NOT NULL,',
    ' PRIMARY KEY (id),',
    ' KEY idx_itens_execucao (execucao)',
    ') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4');
PREPARE sobrela_step FROM @sobrela_sql;
EXECUTE sobrela_step;

DEALLOCATE PREPARE sobrela_step;
SET @sobrela_journal_quoted = NULL, @sobrela_sql = NULL;
