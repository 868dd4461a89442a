-- The demo's regular visitors and the visitors on the black list: one row
-- without a middle name (NULL), which a check of that surname and first
-- name finds whatever middle name is typed. Format: a statement ends with a
-- line that holds only "@".
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, PASSPORT, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), 'Орлов', 'Павел', 'Семёнович', 'ООО "Техсервис"', 'Наладчик', 1, '45 10 654321', 1)
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, PASSPORT, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), 'Зайцева', 'Марина', 'Олеговна', 'АО "Логистика"', 'Экспедитор', 1, '45 11 111222', 1)
@
insert into BP_Black_List (DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, COMMENT, PASSPORT)
  values ('2024-03-12 09:30', 'ООО "Техсервис"', 'Гусев', 'Антон', 'Ильич', 'Водитель', 'admin', 'Попытка прохода по чужому пропуску', '45 09 777888')
@
insert into BP_Black_List (DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, COMMENT, PASSPORT)
  values ('2024-05-20 14:05', 'ИП Белов', 'Белов', 'Роман', null, 'Курьер', 'admin', 'Порча имущества', '45 12 333444')
@
