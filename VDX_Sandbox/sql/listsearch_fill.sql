-- Fills the search tables of listsearch.sql from the rows the archive holds,
-- in the same transaction that made them: the triggers keep them from then
-- on. Run only right after the tables were made.

INSERT OR IGNORE INTO search_positions (n)
    WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 256)
    SELECT n FROM c;

-- In the order of the table's key, which is the quickest way to fill it.
INSERT OR IGNORE INTO patient_name_grams (gram, patient_id)
    SELECT gram, patient_id FROM patient_name_pieces ORDER BY 1, 2;

-- The pieces of the suite's own identifiers: a letter or digit, then two
-- digits, for both lists.
INSERT OR IGNORE INTO id_grams (list, gram)
    SELECT l.list, f.c || d1.c || d2.c
    FROM (SELECT 'studies' AS list UNION ALL SELECT 'documents') AS l,
         (SELECT substr('0123456789abcdefghijklmnopqrstuvwxyz', n, 1) AS c FROM search_positions WHERE n <= 36) AS f,
         (SELECT substr('0123456789', n, 1) AS c FROM search_positions WHERE n <= 10) AS d1,
         (SELECT substr('0123456789', n, 1) AS c FROM search_positions WHERE n <= 10) AS d2;

-- And those of every other identifier.
INSERT OR IGNORE INTO id_grams (list, gram) SELECT 'studies', gram FROM study_id_pieces;
INSERT OR IGNORE INTO id_grams (list, gram) SELECT 'documents', gram FROM document_id_pieces;
