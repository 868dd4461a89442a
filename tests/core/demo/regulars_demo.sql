-- The demo's register of regular visitors: staff visited (department 3 of
-- enterprise 1), an outside organisation's employee visited, nobody
-- visited, each with a photo. Format: a statement ends with a line that
-- holds only "@".
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, APPLIER, APPDEPT, ISHOST, PASSPORT, WRPHONE, PLANT_ID, COMM)
  values (gen_id(GEN_BPReq, 1), 'Ковалёв', 'Артём', 'Сергеевич', 'ООО "Энергоаудит"', 'Инженер', 1, 9001, 3, 1, '45 17 204060', 'W', 1, 'Каждый вторник')
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, APPLIER, APPDEPT, ISHOST, PASSPORT, WRPHONE, PLANT_ID, COMM)
  values (gen_id(GEN_BPReq, 1), 'Никитина', 'Вера', 'Андреевна', 'АО "Логистика"', 'Менеджер', 1, 9002, 3, 1, '45 18 305070', 'P', 1, null)
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, APPLIER, APPDEPT, ISHOST, PASSPORT, WRPHONE, PLANT_ID, COMM)
  select gen_id(GEN_BPReq, 1), 'Фёдоров', 'Глеб', 'Ильич', 'ИП Фёдоров', 'Поставщик', 1, USER_ID, ORG_ID, 0, '45 19 406080', 'P', 0, null
  from PERSONNEL where USER_ID = (select min(USER_ID) from PERSONNEL where INDICATION = '0' and ORG_ID is not null)
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, WHOLEDAY, PASSPORT, WRPHONE, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), 'Тихонова', 'Алла', null, 'ООО "Энергоаудит"', 'Аудитор', 1, '45 20 507090', 'W', 2)
@
insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE)
  select 1, v.N, b.PHOTO from VISITORS v, PHOTOS_BIG b inner join CLITAB i on i.N = b.CLI_N
  where v.FAMNAME in ('Ковалёв', 'Фёдоров') and i.CODE = 3100101
@
insert into PHOTOTAB (TAB_ID, REC_ID, IMAGE)
  select 1, v.N, b.PHOTO from VISITORS v, PHOTOS_BIG b inner join CLITAB i on i.N = b.CLI_N
  where v.FAMNAME in ('Никитина', 'Тихонова') and i.CODE = 3100104
@
