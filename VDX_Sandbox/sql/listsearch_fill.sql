-- Fills the search tables of listsearch.sql from the rows the archive holds,
-- in the same transaction that made them: the triggers keep them from then
-- on. Run only right after the tables were made.

INSERT OR IGNORE INTO search_positions (n)
    WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 256)
    SELECT n FROM c;

-- In the order of the table's key, which is the quickest way to fill it.
INSERT OR IGNORE INTO patient_name_grams (gram, patient_id)
    SELECT gram, patient_id FROM patient_name_pieces ORDER BY 1, 2;
