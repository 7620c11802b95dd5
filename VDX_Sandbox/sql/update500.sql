CREATE TABLE dicom_server (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    address TEXT NOT NULL,
    port INTEGER,
    username TEXT,
    password TEXT
);
