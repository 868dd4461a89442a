-- The demo's organisation: two enterprises, their departments and
-- professions, and a structure several levels deep.
-- Format: a statement ends with a line that holds only "@".

insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (1, 'Завод "Северный"', 1)
@
insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (2, 'Фабрика "Южная"', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (1, 'Дирекция', 'Дирекция завода', '01', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (2, 'Производство', 'Производственная служба', '02', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (3, 'Цех №1', 'Механический цех №1', '021', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (4, 'Участок сборки', 'Участок сборки цеха №1', '0211', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (5, 'Бригада 1', 'Первая бригада участка сборки', '02111', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (6, 'Цех №2', 'Литейный цех №2', '022', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (7, 'Бухгалтерия', 'Главная бухгалтерия', '03', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (8, 'Отдел кадров', 'Отдел кадров завода', '04', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (9, 'Склад', 'Центральный склад', '05', 1)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (20, 'Правление', 'Правление фабрики', '10', 2)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (21, 'Швейный цех', 'Швейный цех фабрики', '11', 2)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (22, 'Раскрой', 'Участок раскроя', '111', 2)
@
insert into DEPARTMENT (CODE, NAME, FULL_NAME, CYPHER, PLANT_ID) values (23, 'Охрана', 'Служба охраны', '12', 2)
@
insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, CYPHER, PLANT_ID) values (40, 'Директор', 'Генеральный директор', 'Д1', 1)
@
insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, CYPHER, PLANT_ID) values (41, 'Токарь', 'Токарь 5 разряда', 'Т5', 1)
@
insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, CYPHER, PLANT_ID) values (42, 'Бухгалтер', 'Бухгалтер', 'Б1', 1)
@
insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, CYPHER, PLANT_ID) values (43, 'Швея', 'Швея-мотористка', 'Ш1', 2)
@
insert into PROFESSION (PROFESSION_ID, NAME, FULL_NAME, CYPHER, PLANT_ID) values (44, 'Охранник', 'Охранник', 'О1', 0)
@
set generator GEN_DEPJOB to 100
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (1, null, 0, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (2, 1, 1, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (3, 2, 2, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (4, 3, 3, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (5, 4, 4, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (6, 2, 5, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (7, 1, 6, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (8, 1, 7, 1)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (20, null, 8, 2)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (21, 20, 9, 2)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (22, 21, 10, 2)
@
insert into STRUCTURE (CHILD_ID, PARENT_ID, POS, PLANT_ID) values (23, 20, 11, 2)
@
insert into AlienOrg (ORG_ID, NAME, DATE_START, DATE_END) values (1, 'ООО "Монтаж-Сервис"', '01.01.2024', '31.12.2030')
@
set generator GEN_AlienOrg to 1
@
